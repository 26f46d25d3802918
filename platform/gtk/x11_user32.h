// The user32 calls on X11, for Velumo's one window.
//
// It handles: the extended-style word (kept here, as Windows keeps it), the
// colour key of a layered window (the host cuts the key-coloured pixels out
// of the window's shapes), the pointer moved (to the point in layout units
// times the desktop's scale) and its left button released through XTest.
// It does not handle: other windows or long values (their calls fail, as on
// Windows for a window that is not there), alpha (with the colour key alone
// it has no effect), other mouse buttons or moves.
#pragma once

#include "platform/gtk/gtk_widget_host.h"
#include "platform/user32.h"

namespace velumo::gtk {

class X11User32 : public User32 {
 public:
  /// Makes the calls on `host`'s window; `host` must outlive this.
  explicit X11User32(GtkWidgetHost& host) : host_(host) {}

  // ^User32
  std::int32_t GetWindowLongA(WindowHandle window, int index) override;
  std::int32_t SetWindowLongA(WindowHandle window, int index, std::int32_t value) override;
  bool SetLayeredWindowAttributes(WindowHandle window, ColorRef key, std::uint8_t alpha,
                                  std::uint32_t flags) override;
  bool SetCursorPos(int x, int y) override;
  void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                   std::uintptr_t extra_info) override;

 private:
  bool is_our_window(WindowHandle window);

  GtkWidgetHost& host_;
  std::int32_t ex_style_ = 0;
};

}  // namespace velumo::gtk

// The user32 calls on GTK, for Velumo's one window, on either display.
//
// It handles: the extended-style word (kept here, as Windows keeps it), the
// colour key of a layered window (the host cuts the key-coloured pixels out
// of the window). The pointer calls are the display's: X11User32 moves the
// pointer through XTest (x11_user32.h); on Wayland no program may move the
// user's pointer, and WaylandUser32 leaves it where it is.
// It does not handle: other windows or long values (their calls fail, as on
// Windows for a window that is not there), alpha (with the colour key alone
// it has no effect).
#pragma once

#include <memory>

#include "platform/gtk/gtk_widget_host.h"
#include "platform/user32.h"

namespace velumo::gtk {

class GtkUser32 : public User32 {
 public:
  /// Makes the calls on `host`'s window; `host` must outlive this.
  explicit GtkUser32(GtkWidgetHost& host) : host_(host) {}

  // ^User32
  std::int32_t GetWindowLongA(WindowHandle window, int index) final;
  std::int32_t SetWindowLongA(WindowHandle window, int index, std::int32_t value) final;
  bool SetLayeredWindowAttributes(WindowHandle window, ColorRef key, std::uint8_t alpha,
                                  std::uint32_t flags) final;

 protected:
  GtkWidgetHost& host_;

 private:
  bool is_our_window(WindowHandle window);

  std::int32_t ex_style_ = 0;
};

/// On Wayland: the pointer stays where the user put it. The host said so
/// once at start (display_choice.h's open_display()).
class WaylandUser32 : public GtkUser32 {
 public:
  using GtkUser32::GtkUser32;

  // ^User32
  /// Moves nothing and fails.
  bool SetCursorPos(int x, int y) override;
  /// Releases nothing.
  void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                   std::uintptr_t extra_info) override;
};

/// The calls for the display GDK opened: X11User32 on X, WaylandUser32 on Wayland.
std::unique_ptr<User32> make_user32(GtkWidgetHost& host);

}  // namespace velumo::gtk

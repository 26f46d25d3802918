// The user32 calls on X11, for Velumo's one window: the shared calls of
// GtkUser32 (gtk_user32.h), and the pointer moved (to the point in layout
// units times the desktop's scale) and its left button released through
// XTest.
// It does not handle: other mouse buttons or moves.
#pragma once

#include "platform/gtk/gtk_user32.h"

namespace velumo::gtk {

class X11User32 : public GtkUser32 {
 public:
  using GtkUser32::GtkUser32;

  // ^User32
  bool SetCursorPos(int x, int y) override;
  void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                   std::uintptr_t extra_info) override;
};

}  // namespace velumo::gtk

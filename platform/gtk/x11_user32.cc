#include "platform/gtk/x11_user32.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace velumo::gtk {
namespace {

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

}  // namespace

bool X11User32::SetCursorPos(int x, int y) {
  Display* display = x_display();
  // The point is in layout units, as the window's place is.
  const int scale = host_.scale();
  const bool sent = XTestFakeMotionEvent(display, -1, x * scale, y * scale, CurrentTime);
  XSync(display, False);  // the pointer stands there when we return
  return sent;
}

void X11User32::mouse_event(std::uint32_t flags, std::uint32_t, std::uint32_t, std::uint32_t,
                            std::uintptr_t) {
  if (!(flags & user32::kMouseEventLeftUp)) return;
  Display* display = x_display();
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

}  // namespace velumo::gtk

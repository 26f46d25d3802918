#include "platform/gtk/x11_user32.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <utility>

namespace velumo::gtk {
namespace {

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

}  // namespace

bool X11User32::is_our_window(WindowHandle window) {
  return host_.window() && gtk_widget_get_realized(GTK_WIDGET(host_.window())) &&
         window == host_.window_handle();
}

std::int32_t X11User32::GetWindowLongA(WindowHandle window, int index) {
  if (!is_our_window(window) || index != user32::kGwlExStyle) return 0;
  return ex_style_;
}

std::int32_t X11User32::SetWindowLongA(WindowHandle window, int index, std::int32_t value) {
  if (!is_our_window(window) || index != user32::kGwlExStyle) return 0;
  const std::int32_t previous = std::exchange(ex_style_, value);
  // Leaving the layered style drops its attributes, as on Windows.
  if ((previous & user32::kWsExLayered) && !(value & user32::kWsExLayered))
    host_.set_colour_key(std::nullopt);
  return previous;
}

bool X11User32::SetLayeredWindowAttributes(WindowHandle window, ColorRef key, std::uint8_t,
                                           std::uint32_t flags) {
  if (!is_our_window(window) || !(ex_style_ & user32::kWsExLayered)) return false;
  host_.set_colour_key((flags & user32::kLwaColorKey) ? std::optional(key) : std::nullopt);
  return true;
}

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

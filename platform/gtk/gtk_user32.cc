#include "platform/gtk/gtk_user32.h"

#include <utility>

#include "platform/gtk/display_choice.h"
#include "platform/gtk/x11_user32.h"

namespace velumo::gtk {

bool GtkUser32::is_our_window(WindowHandle window) {
  // Realized is tested before the handle is asked for, as a widget has no GdkWindow until then.
  return host_.window() && gtk_widget_get_realized(GTK_WIDGET(host_.window())) &&
         window == host_.window_handle();
}

std::int32_t GtkUser32::GetWindowLongA(WindowHandle window, int index) {
  if (!is_our_window(window) || index != user32::kGwlExStyle) return 0;
  return ex_style_;
}

std::int32_t GtkUser32::SetWindowLongA(WindowHandle window, int index, std::int32_t value) {
  if (!is_our_window(window) || index != user32::kGwlExStyle) return 0;
  const std::int32_t previous = std::exchange(ex_style_, value);
  // Leaving the layered style drops its attributes, as on Windows.
  if ((previous & user32::kWsExLayered) && !(value & user32::kWsExLayered))
    host_.set_colour_key(std::nullopt);
  return previous;
}

bool GtkUser32::SetLayeredWindowAttributes(WindowHandle window, ColorRef key, std::uint8_t,
                                           std::uint32_t flags) {
  if (!is_our_window(window) || !(ex_style_ & user32::kWsExLayered)) return false;
  // Without the key flag an earlier key is cleared, and the call still succeeds.
  host_.set_colour_key((flags & user32::kLwaColorKey) ? std::optional(key) : std::nullopt);
  return true;
}

bool WaylandUser32::SetCursorPos(int, int) { return false; }

void WaylandUser32::mouse_event(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                std::uintptr_t) {}

std::unique_ptr<User32> make_user32(GtkWidgetHost& host) {
  if (on_wayland()) return std::make_unique<WaylandUser32>(host);
  return std::make_unique<X11User32>(host);
}

}  // namespace velumo::gtk

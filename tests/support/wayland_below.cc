// A window beneath the program under test on a desktop: it fills the work
// area with one colour, undecorated, and says "pressed X Y"
// (window coordinates) on stdout for each button press.
// Usage: velumo_wayland_below RRGGBB
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

gboolean on_draw(GtkWidget*, cairo_t* cairo, gpointer colour) {
  const auto rgb = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(colour));
  cairo_set_source_rgb(cairo, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
  cairo_paint(cairo);
  return TRUE;
}

gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer) {
  std::printf("pressed %d %d\n", static_cast<int>(event->x), static_cast<int>(event->y));
  std::fflush(stdout);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  gtk_init(&argc, &argv);
  const std::uintptr_t rgb = std::strtoul(argv[1], nullptr, 16);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "below");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(window, "draw", G_CALLBACK(on_draw), reinterpret_cast<gpointer>(rgb));
  g_signal_connect(window, "button-press-event", G_CALLBACK(on_press), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // Maximized by a window manager; where there is none, as large as the
  // screen. Wayland names no primary monitor: the first one stands for it.
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) {
    GdkRectangle screen{};
    gdk_monitor_get_geometry(monitor, &screen);
    gtk_window_set_default_size(GTK_WINDOW(window), screen.width, screen.height);
  }
  gtk_window_maximize(GTK_WINDOW(window));
  gtk_widget_show(window);
  gtk_main();
  return 0;
}

#include "platform/gtk/wayland_shape.h"

#include "platform/rules/event_boundary.h"
#include "platform/gtk/cairo_ptr.h"
#include "platform/gtk/window_frame.h"

namespace velumo::gtk {

using namespace velumo::glib;
namespace {

// The window's own background is transparent: the client area paints
// itself, and nothing behind a cut pixel may be declared opaque.
constexpr char kTransparentWindow[] = "window { background-color: transparent; }";

}  // namespace

WaylandShape::WaylandShape(GtkWindow* window, GtkWidget* client)
    : window_(window), client_(client) {
  GtkWidget* widget = GTK_WIDGET(window_);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)))
    gtk_widget_set_visual(widget, rgba);
  GObjectPtr<GtkCssProvider> css(adopt(gtk_css_provider_new()));
  gtk_css_provider_load_from_data(css.get(), kTransparentWindow, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                 GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  draw_ = SignalConnection(window_, "draw", G_CALLBACK(on_window_draw), this, G_CONNECT_AFTER);
}

WaylandShape::~WaylandShape() = default;

// ColourKeyShape hands over a shape only when it differs from the last one,
// so the redraw asked for here (which draws the pages, which ask for a new
// shape) ends there.
void WaylandShape::apply(const std::vector<ShapeRect>* rects) {
  keyed_ = rects != nullptr;
  kept_ = keyed_ ? *rects : std::vector<ShapeRect>{};
  set_input_region();
  gtk_widget_queue_draw(GTK_WIDGET(window_));
}

gboolean WaylandShape::on_window_draw(GtkWidget* widget, cairo_t* cairo, gpointer self) {
  if (gtk_cairo_should_draw_window(cairo, gtk_widget_get_window(widget)))
    run_guarded([&] { static_cast<WaylandShape*>(self)->clear_cut_pixels(cairo); });
  return FALSE;
}

// The client area less the pixels that stay is cleared to nothing: the
// rectangles lie apart within it, so the even-odd rule leaves just that.
void WaylandShape::clear_cut_pixels(cairo_t* cairo) {
  if (!keyed_) return;
  const int scale = gtk_widget_get_scale_factor(client_);
  const cairo_rectangle_int_t client = client_place(GTK_WIDGET(window_), client_);
  cairo_save(cairo);
  cairo_translate(cairo, client.x, client.y);
  cairo_scale(cairo, 1.0 / scale, 1.0 / scale);
  cairo_rectangle(cairo, 0, 0, client.width * scale, client.height * scale);
  for (const ShapeRect& r : kept_) cairo_rectangle(cairo, r.x, r.y, r.width, r.height);
  cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_operator(cairo, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cairo);
  cairo_restore(cairo);
}

// Input goes to the window's frame (its title bar) and to the client area's
// pixels that stay; with no key, to the whole client area. GTK keeps the
// region and meets it with its own whenever it sets the frame's.
void WaylandShape::set_input_region() {
  keep_input(GTK_WIDGET(window_), client_, keyed_ ? &kept_ : nullptr,
             gtk_widget_get_scale_factor(client_));
}

}  // namespace velumo::gtk

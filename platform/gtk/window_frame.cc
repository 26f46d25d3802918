#include "platform/gtk/window_frame.h"

#include "platform/gtk/cairo_ptr.h"

namespace velumo::gtk {

// A child of a top-level window is allocated in the window's own
// coordinates, realized or not.
cairo_rectangle_int_t client_place(GtkWidget* window, GtkWidget* client) {
  if (gtk_widget_get_parent(client) != window) {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(client, window, 0, 0, &x, &y);
    return {x, y, gtk_widget_get_allocated_width(client), gtk_widget_get_allocated_height(client)};
  }
  GtkAllocation place;
  gtk_widget_get_allocation(client, &place);
  return place;
}

void add_frame(cairo_region_t* region, GtkWidget* window, GtkWidget* client) {
  struct Frame {
    GtkWidget* window;
    GtkWidget* client;
    cairo_region_t* region;
  } frame{window, client, region};
  // forall, not foreach: the title bar is one of the window's internal children.
  gtk_container_forall(
      GTK_CONTAINER(window),
      [](GtkWidget* child, gpointer data) {
        const auto* frame = static_cast<Frame*>(data);
        if (child == frame->client || !gtk_widget_is_drawable(child)) return;
        const cairo_rectangle_int_t place = client_place(frame->window, child);
        cairo_region_union_rectangle(frame->region, &place);
      },
      &frame);
}

void keep_input(GtkWidget* window, GtkWidget* client, const std::vector<ShapeRect>* kept,
                int scale) {
  if (!kept) return gtk_widget_input_shape_combine_region(window, nullptr);
  const cairo_rectangle_int_t client_area = client_place(window, client);
  std::vector<cairo_rectangle_int_t> units;
  units.reserve(kept->size());
  for (const ShapeRect& r : *kept) {
    const int left = r.x / scale, top = r.y / scale;
    units.push_back({client_area.x + left, client_area.y + top,
                     (r.x + r.width + scale - 1) / scale - left,
                     (r.y + r.height + scale - 1) / scale - top});
  }
  const cairo_rectangle_int_t whole{0, 0, gtk_widget_get_allocated_width(window),
                                    gtk_widget_get_allocated_height(window)};
  CairoRegionPtr region(cairo_region_create_rectangle(&whole));
  cairo_region_subtract_rectangle(region.get(), &client_area);
  CairoRegionPtr stays(cairo_region_create_rectangles(units.data(), static_cast<int>(units.size())));
  cairo_region_union(region.get(), stays.get());
  gtk_widget_input_shape_combine_region(window, region.get());
}

}  // namespace velumo::gtk

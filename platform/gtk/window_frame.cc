/*
 * Defines two GTK classes and the geometry that goes with them: a window that leaves out its
 * background and frame where its opaque child covers what is being drawn, and a fixed container
 * that runs a painter before it draws its children. For each draw the window chooses between its
 * parent class's full drawing, its children alone and the client alone; the client then paints
 * through the callback stored in it. Apart from drawing, client_place() gives the coordinates from
 * which add_frame() and keep_input() build regions of the window's surface.
 */
#include "platform/gtk/window_frame.h"

#include "platform/gtk/cairo_ptr.h"

namespace velumo::gtk {
namespace {

// The parent must stay the first member, since GObject uses one pointer for the instance and its
// parent.
struct OpaqueClientWindow {
  GtkWindow parent;
  GtkWidget* client;  // null once it is gone
};
struct OpaqueClientWindowClass {
  GtkWindowClass parent_class;
};

G_DEFINE_TYPE(OpaqueClientWindow, opaque_client_window, GTK_TYPE_WINDOW)

OpaqueClientWindow* as_opaque_client_window(GtkWidget* widget) {
  return G_TYPE_CHECK_INSTANCE_CAST(widget, opaque_client_window_get_type(), OpaqueClientWindow);
}

// Whether all that `cairo` may draw, `drawn`, lies inside `client`.
bool drawn_inside(cairo_t* cairo, GtkWidget* client, GdkRectangle& drawn) {
  // An empty clip or an unmapped client counts as not inside, which sends the caller to the
  // ordinary drawing. With a client at (0, 40) sized 800 x 600, a clip at (10, 50) sized 100 x 100
  // is inside; one at (10, 30) is not, because 30 < 40.
  if (!gdk_cairo_get_clip_rectangle(cairo, &drawn) || !gtk_widget_is_drawable(client)) return false;
  GtkAllocation area{};
  gtk_widget_get_allocation(client, &area);
  return drawn.x >= area.x && drawn.y >= area.y && drawn.x + drawn.width <= area.x + area.width &&
         drawn.y + drawn.height <= area.y + area.height;
}

gboolean opaque_client_window_draw(GtkWidget* widget, cairo_t* cairo) {
  GtkWidget* client = as_opaque_client_window(widget)->client;
  GdkRectangle drawn{};
  // The client must be a direct child, because its allocation is compared with a clip in the
  // window's own coordinates.
  if (!client || gtk_widget_get_parent(client) != widget || !drawn_inside(cairo, client, drawn))
    return GTK_WIDGET_CLASS(opaque_client_window_parent_class)->draw(widget, cairo);
  // The children alone, as every container draws them; where no other child
  // (a popover) meets what is drawn, the client area alone: the title bar
  // would draw nothing there.
  struct Others {
    GtkWidget* client;
    GdkRectangle drawn;
    bool met = false;
  } others{client, drawn};
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto& o = *static_cast<Others*>(data);
        GtkAllocation reach{};
        // The clip, unlike the allocation, includes what a child draws beyond its bounds, such as
        // a shadow.
        gtk_widget_get_clip(child, &reach);
        o.met |= child != o.client && gtk_widget_is_drawable(child) &&
                 gdk_rectangle_intersect(&reach, &o.drawn, nullptr);
      },
      &others);
  // Calling GtkContainer's draw steps over GtkWindow's, which would paint the background and
  // decoration. The class is sure to be loaded, as this window derives from it.
  if (others.met) return GTK_WIDGET_CLASS(g_type_class_peek(GTK_TYPE_CONTAINER))->draw(widget, cairo);
  gtk_container_propagate_draw(GTK_CONTAINER(widget), client, cairo);
  return FALSE;
}

// The weak pointer is an address inside this window, so it has to be removed before the window's
// memory goes; otherwise a client that lives longer would write null there. If the client went
// first, GObject has already cleared the field and there is nothing to remove.
void forget_client(OpaqueClientWindow* self) {
  if (self->client)
    g_object_remove_weak_pointer(G_OBJECT(self->client),
                                 reinterpret_cast<gpointer*>(&self->client));
  self->client = nullptr;
}

void opaque_client_window_dispose(GObject* object) {
  // Dispose can run more than once; the field is null after the first run, so a repeat does
  // nothing here.
  forget_client(reinterpret_cast<OpaqueClientWindow*>(object));
  G_OBJECT_CLASS(opaque_client_window_parent_class)->dispose(object);
}

void opaque_client_window_class_init(OpaqueClientWindowClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = opaque_client_window_dispose;
  GTK_WIDGET_CLASS(klass)->draw = opaque_client_window_draw;
}

void opaque_client_window_init(OpaqueClientWindow* window) { window->client = nullptr; }

struct ClientArea {
  GtkFixed parent;
  PaintBeneath paint;  // null once its painter is gone
  void* data;
};
struct ClientAreaClass {
  GtkFixedClass parent_class;
};

G_DEFINE_TYPE(ClientArea, client_area, GTK_TYPE_FIXED)

ClientArea* as_client_area(GtkWidget* widget) {
  return G_TYPE_CHECK_INSTANCE_CAST(widget, client_area_get_type(), ClientArea);
}

gboolean client_area_draw(GtkWidget* widget, cairo_t* cairo) {
  const ClientArea* self = as_client_area(widget);
  if (self->paint) {
    // Save and restore keep the painter's transform, clip and source from reaching the children
    // drawn next.
    cairo_save(cairo);
    self->paint(widget, cairo, self->data);
    cairo_restore(cairo);
  }
  return GTK_WIDGET_CLASS(client_area_parent_class)->draw(widget, cairo);
}

void client_area_class_init(ClientAreaClass* klass) {
  GTK_WIDGET_CLASS(klass)->draw = client_area_draw;
}

void client_area_init(ClientArea* area) {
  area->paint = nullptr;
  area->data = nullptr;
}

}  // namespace

GtkWidget* new_client_area(PaintBeneath paint, void* data) {
  GtkWidget* widget = GTK_WIDGET(g_object_new(client_area_get_type(), nullptr));
  ClientArea* self = as_client_area(widget);
  self->paint = paint;
  self->data = data;
  return widget;
}

void stop_painting(GtkWidget* client) {
  ClientArea* self = as_client_area(client);
  self->paint = nullptr;
  self->data = nullptr;
}

GtkWidget* new_window() {
  return GTK_WIDGET(
      g_object_new(opaque_client_window_get_type(), "type", GTK_WINDOW_TOPLEVEL, nullptr));
}

void set_opaque_client(GtkWidget* window, GtkWidget* client) {
  OpaqueClientWindow* self = as_opaque_client_window(window);
  // The old registration goes first, so setting the same client twice still leaves just one weak
  // pointer.
  forget_client(self);
  self->client = client;
  if (client)
    g_object_add_weak_pointer(G_OBJECT(client), reinterpret_cast<gpointer*>(&self->client));
  gtk_widget_queue_draw(window);
}

// A child of a top-level window is allocated in the window's own
// coordinates, realized or not.
cairo_rectangle_int_t client_place(GtkWidget* window, GtkWidget* client) {
  // For a deeper descendant the allocation may be relative to another GdkWindow, so the origin is
  // translated instead; GTK can do that only once both widgets are realized.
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
        // A hidden or unmapped child is skipped, so a title bar that is not shown adds nothing.
        if (child == frame->client || !gtk_widget_is_drawable(child)) return;
        const cairo_rectangle_int_t place = client_place(frame->window, child);
        cairo_region_union_rectangle(frame->region, &place);
      },
      &frame);
}

void keep_input(GtkWidget* window, GtkWidget* client, const std::vector<ShapeRect>* kept,
                int scale) {
  // Null and empty differ: null lifts the restriction, while an empty list cuts out the whole
  // client area.
  if (!kept) return gtk_widget_input_shape_combine_region(window, nullptr);
  const cairo_rectangle_int_t client_area = client_place(window, client);
  std::vector<cairo_rectangle_int_t> units;
  units.reserve(kept->size());
  for (const ShapeRect& r : *kept) {
    // The left and top edges round down and the right and bottom edges round up, so a partly kept
    // unit takes input. At scale 2, x = 3 and width = 3 give left = 1 and a width of (3 + 3 + 1) /
    // 2 - 1 = 2: units 1 and 2, which hold pixels 2 to 5.
    const int left = r.x / scale, top = r.y / scale;
    units.push_back({client_area.x + left, client_area.y + top,
                     (r.x + r.width + scale - 1) / scale - left,
                     (r.y + r.height + scale - 1) / scale - top});
  }
  const cairo_rectangle_int_t whole{0, 0, gtk_widget_get_allocated_width(window),
                                    gtk_widget_get_allocated_height(window)};
  CairoRegionPtr region(cairo_region_create_rectangle(&whole));
  // Subtract before the union: the other way round, the kept rectangles would be cut away with the
  // rest of the client area. Rounded rectangles may overlap, which a region union absorbs.
  cairo_region_subtract_rectangle(region.get(), &client_area);
  CairoRegionPtr stays(
      cairo_region_create_rectangles(units.data(), static_cast<int>(units.size())));
  cairo_region_union(region.get(), stays.get());
  gtk_widget_input_shape_combine_region(window, region.get());
}

}  // namespace velumo::gtk

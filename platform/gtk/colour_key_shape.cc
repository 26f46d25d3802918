#include "platform/gtk/colour_key_shape.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <utility>

#include "platform/error.h"
#include "platform/rules/event_boundary.h"
#include "platform/glib/glib_ptr.h"
#include "platform/gtk/cairo_ptr.h"
#include "platform/gtk/window_frame.h"

namespace velumo::gtk {

using namespace velumo::glib;
namespace {

// X servers without BIG-REQUESTS refuse shape requests of more than about
// 32,000 rectangles; a larger shape goes in several requests.
constexpr std::size_t kMostRectsPerRequest = 16'000;

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

void set_source_rgb(cairo_t* cairo, std::uint32_t rgb) {
  cairo_set_source_rgb(cairo, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

}  // namespace

ColourKeyShape::ColourKeyShape(GtkWindow* window, GtkWidget* client,
                               std::unique_ptr<ShapeApplier> applier)
    : window_(window), client_(client), applier_(std::move(applier)) {}

ColourKeyShape::~ColourKeyShape() {
  if (source_) g_source_remove(source_);
  if (scratch_) XDestroyWindow(x_display(), scratch_);
}

void ColourKeyShape::set_key(std::optional<std::uint32_t> rgb) {
  key_ = rgb;
  schedule();
}

void ColourKeyShape::schedule() {
  whole_ = true;
  pace_.hurry();
  if (key_ || sent_) start_timer();
}

void ColourKeyShape::start_timer() {
  if (rendering_ || source_) return;
  const gint64 pace_us = std::chrono::microseconds(pace_.wait()).count();
  const gint64 wait_us = std::max<gint64>(0, last_update_ + pace_us - g_get_monotonic_time());
  source_ = g_timeout_add(static_cast<guint>(wait_us / 1000), on_timeout, this);
}

void ColourKeyShape::views_drew(const GdkRectangle& drawn, std::span<GtkWidget* const> views) {
  if (rendering_ || !key_) return;  // the draws of our own offscreen drawing
  const int scale = gtk_widget_get_scale_factor(client_);
  GtkAllocation client{};
  gtk_widget_get_allocation(client_, &client);
  // A client area without a window of its own counts its children's places
  // from the same corner as its own.
  const bool same_corner = !gtk_widget_get_has_window(client_);
  for (GtkWidget* view : views) {
    if (!gtk_widget_is_drawable(view)) continue;
    GtkAllocation place{};
    gtk_widget_get_allocation(view, &place);
    if (same_corner && gtk_widget_get_parent(view) == client_) {
      place.x -= client.x;
      place.y -= client.y;
    } else if (!gtk_widget_translate_coordinates(view, client_, 0, 0, &place.x, &place.y)) {
      continue;
    }
    // Its part on the view, as device pixels of the client area.
    const ShapeRect part = clip_to({drawn.x - place.x, drawn.y - place.y, drawn.width, drawn.height},
                                   place.width, place.height);
    if (part.width > 0)
      add_damage(damage_, {(place.x + part.x) * scale, (place.y + part.y) * scale,
                           part.width * scale, part.height * scale});
  }
  if (!damage_.empty()) start_timer();
}

gboolean ColourKeyShape::on_timeout(gpointer data) {
  auto* self = static_cast<ColourKeyShape*>(data);
  self->source_ = 0;
  run_guarded([&] { self->refresh(); });
  return G_SOURCE_REMOVE;
}

std::size_t ColourKeyShape::update() {
  whole_ = true;
  return refresh();
}

std::size_t ColourKeyShape::refresh() {
  const gint64 now = g_get_monotonic_time();
  const auto since_last = std::chrono::milliseconds((now - last_update_) / 1000);
  last_update_ = now;
  if (!gtk_widget_get_realized(GTK_WIDGET(window_))) return 0;
  if (!key_) {
    damage_.clear();
    last_drawn_.reset();
    spare_.reset();
    set_shape(nullptr);
    return 0;
  }
  if (!gtk_widget_is_drawable(client_)) return 0;
  // Found in device pixels, as the X shapes count them: at a desktop scale
  // the pages are drawn finer than the layout's units.
  const int scale = gtk_widget_get_scale_factor(client_);
  const int width = gtk_widget_get_allocated_width(client_) * scale;
  const int height = gtk_widget_get_allocated_height(client_) * scale;
  const bool whole =
      whole_ || rows_.width() != width || rows_.height() != height || rows_scale_ != scale;
  if (whole) {
    rows_ = ShapeRows(width, height);
    rows_scale_ = scale;
    damage_.assign(1, ShapeRect{0, 0, width, height});
    last_drawn_.reset();
  }
  whole_ = false;
  bool changed = false;
  try {
    for (const ShapeRect& area : std::exchange(damage_, {}))
      changed |= find_key_in(clip_to(area, width, height), scale);
  } catch (...) {
    whole_ = true;  // the parts not found are no longer known
    throw;
  }
  pace_.searched(whole || changed, since_last);
  // Parts found again as they were: the window has this shape already.
  if (!whole && !changed && sent_ && sent_on_ == gtk_widget_get_window(GTK_WIDGET(window_)) &&
      sent_frame_ == frame())
    return sent_->size();
  std::vector<ShapeRect> rects = rows_.rects();
  set_shape(&rects);
  return sent_->size();
}

bool ColourKeyShape::find_key_in(const ShapeRect& area, int scale) {
  if (area.width <= 0 || area.height <= 0) return false;
  if (GtkWidget* child = sole_child_under(area, scale)) {
    if (const std::optional<bool> changed = find_key_on(child, area, scale)) return *changed;
  }
  last_drawn_.reset();  // rows_ changes beneath it
  // Every pixel of the area is painted (the client area's background first),
  // so the memory need not be cleared first.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, area.width);
  std::unique_ptr<unsigned char[]> memory(
      new (std::nothrow) unsigned char[static_cast<std::size_t>(stride) * area.height]);
  CairoSurfacePtr surface(memory ? cairo_image_surface_create_for_data(
                                       memory.get(), CAIRO_FORMAT_RGB24, area.width,
                                       area.height, stride)
                                 : nullptr);
  if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw Error("finding the colour key's shape", "there is not enough memory for it");
  // Layout units at the scale, offset so that the area's corner is the
  // surface's first pixel: what lies beyond it is never drawn.
  cairo_surface_set_device_scale(surface.get(), scale, scale);
  cairo_surface_set_device_offset(surface.get(), -area.x, -area.y);
  {
    CairoPtr cairo(cairo_create(surface.get()));
    // Drawn upside down, the area's last row first. The engine's frames come
    // in GL's order, bottom row first, and it turns them as it paints them:
    // here the two turns cancel, and a frame is copied rather than resampled
    // pixel by pixel. Any other drawing comes out the same either way.
    cairo_translate(cairo.get(), 0, (2.0 * area.y + area.height) / scale);
    cairo_scale(cairo.get(), 1, -1);
    rendering_ = true;
    gtk_widget_draw(client_, cairo.get());
    rendering_ = false;
  }
  cairo_surface_flush(surface.get());
  const auto* top_row = reinterpret_cast<const std::uint32_t*>(
      memory.get() + static_cast<std::size_t>(stride) * (area.height - 1));
  return rows_.replace(area,
                       shape_without_key(top_row, area.width, area.height, -stride / 4, *key_));
}

GtkWidget* ColourKeyShape::sole_child_under(const ShapeRect& area, int scale) const {
  struct Search {
    GtkWidget* client;
    ShapeRect area;
    int scale;
    GtkWidget* found = nullptr;
    bool others = false;  // another child meets the area
  } search{client_, area, scale};
  gtk_container_forall(
      GTK_CONTAINER(client_),
      [](GtkWidget* child, gpointer data) {
        auto& s = *static_cast<Search*>(data);
        int x = 0, y = 0;
        if (!gtk_widget_is_drawable(child) ||
            !gtk_widget_translate_coordinates(child, s.client, 0, 0, &x, &y))
          return;
        // Its place in device pixels, and what it draws beyond it (a shadow).
        GtkAllocation allocation{}, clip{};
        gtk_widget_get_allocation(child, &allocation);
        gtk_widget_get_clip(child, &clip);
        const ShapeRect place{x * s.scale, y * s.scale, allocation.width * s.scale,
                              allocation.height * s.scale};
        const ShapeRect drawn{(x + clip.x - allocation.x) * s.scale,
                              (y + clip.y - allocation.y) * s.scale, clip.width * s.scale,
                              clip.height * s.scale};
        const ShapeRect& a = s.area;
        const ShapeRect met = clip_to({a.x - drawn.x, a.y - drawn.y, a.width, a.height},
                                      drawn.width, drawn.height);
        if (met.width == 0) return;
        const bool inside = a.x >= place.x && a.y >= place.y &&
                            a.x + a.width <= place.x + place.width &&
                            a.y + a.height <= place.y + place.height;
        if (inside && !s.found) {
          s.found = child;
        } else {
          s.others = true;
        }
      },
      &search);
  return search.others ? nullptr : search.found;
}

std::optional<bool> ColourKeyShape::find_key_on(GtkWidget* child, const ShapeRect& area,
                                                int scale) {
  // The pixels of the search before the last are drawn over when they are of
  // the same size.
  CairoSurfacePtr surface = std::move(spare_);
  if (!surface || cairo_image_surface_get_width(surface.get()) != area.width ||
      cairo_image_surface_get_height(surface.get()) != area.height)
    surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width, area.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw Error("finding the colour key's shape", "there is not enough memory for it");
  cairo_surface_set_device_scale(surface.get(), scale, scale);
  cairo_surface_set_device_offset(surface.get(), -area.x, -area.y);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(child, client_, 0, 0, &x, &y);
  {
    CairoPtr cairo(cairo_create(surface.get()));
    // Cleared, cairo knows the surface to be clear: the page's frame is then
    // copied onto it, not blended with it pixel by pixel.
    cairo_set_operator(cairo.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cairo.get());
    cairo_set_operator(cairo.get(), CAIRO_OPERATOR_OVER);
    // Upside down, as find_key_in() draws the client area.
    cairo_translate(cairo.get(), 0, (2.0 * area.y + area.height) / scale);
    cairo_scale(cairo.get(), 1, -1);
    cairo_translate(cairo.get(), x, y);
    rendering_ = true;
    gtk_widget_draw(child, cairo.get());
    rendering_ = false;
  }
  cairo_surface_flush(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get()) / 4;
  auto top_row = [&](cairo_surface_t* drawn) {
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(drawn)) +
           static_cast<std::ptrdiff_t>(stride) * (area.height - 1);
  };
  const std::uint32_t* top = top_row(surface.get());
  // The rows to search: those that changed since the child last drew the
  // area, which it drew opaque.
  RowSpan rows{0, area.height};
  if (last_drawn_ && last_drawn_->area == area && last_drawn_->scale == scale) {
    rows = rows_that_differ(top, top_row(last_drawn_->pixels.get()), area.width, area.height,
                            -stride);
    if (rows.empty()) {
      spare_ = std::move(surface);
      return false;
    }
  }
  const std::uint32_t* first = top - static_cast<std::ptrdiff_t>(stride) * rows.first;
  const ShapeRect band{area.x, area.y + rows.first, area.width, rows.end - rows.first};
  if (!all_opaque(first, band.width, band.height, -stride)) return std::nullopt;
  const bool changed =
      rows_.replace(band, shape_without_key(first, band.width, band.height, -stride, *key_));
  if (last_drawn_) spare_ = std::move(last_drawn_->pixels);
  last_drawn_ = Drawn{area, scale, std::move(surface)};
  return changed;
}

ColourKeyShape::Frame ColourKeyShape::frame() const {
  GtkWidget* window = GTK_WIDGET(window_);
  const cairo_rectangle_int_t client = client_place(window, client_);
  return {gtk_widget_get_allocated_width(window), gtk_widget_get_allocated_height(window),
          client.x, client.y};
}

void ColourKeyShape::set_shape(std::vector<ShapeRect>* rects) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!rects) {
    if (sent_) apply(nullptr);
    sent_.reset();
    return;
  }
  const Frame now = frame();
  if (sent_ && sent_on_ == window && sent_frame_ == now && *sent_ == *rects) return;
  apply(rects);
  sent_ = std::move(*rects);
  sent_on_ = window;
  sent_frame_ = now;
}

// ---- the X server's side: the one place that sends shape requests ----

// A new shape is first composed on a window of its own that nobody sees, in
// as many requests as it takes: the client area's rectangles where it lies
// in the window, and the frame GTK draws around it (its title bar; never the
// shadow, which a compositor would otherwise show and give clicks to). Then
// it replaces the window's shapes in three requests under a server grab, so
// no other client ever sees a half-made shape, or the bounding and input
// shapes out of step. The order keeps every drawn pixel taking input at
// every moment: input grows to old and new, the drawn shape becomes the new
// one, then input follows it. First, GTK is given the same input region: it
// sets its own for the frame whenever the frame changes, and keeps ours in it
// (in the layout's units: at a desktop scale a unit takes input where any of
// its pixels stays; the X server meets the input shape with the drawn one,
// so only the drawn pixels take input all the same). With no key, GTK's
// region alone is the input shape again.
void ColourKeyShape::apply(const std::vector<ShapeRect>* rects) {
  if (applier_) return applier_->apply(rects);
  GtkWidget* window = GTK_WIDGET(window_);
  const int scale = gtk_widget_get_scale_factor(client_);
  GdkDisplay* gdk_display = gdk_display_get_default();
  Display* display = x_display();
  const Window xid = GDK_WINDOW_XID(gtk_widget_get_window(window));
  keep_input(window, client_, rects, scale);
  if (!rects) {
    gdk_x11_display_grab(gdk_display);
    XShapeCombineMask(display, xid, ShapeBounding, 0, 0, None, ShapeSet);
    gdk_x11_display_ungrab(gdk_display);
    XFlush(display);
    return;
  }
  const Window composed = scratch_window();
  const cairo_rectangle_int_t client = client_place(window, client_);
  std::vector<XRectangle> chunk;
  std::size_t done = 0;
  do {
    const std::size_t count = std::min(kMostRectsPerRequest, rects->size() - done);
    chunk.clear();
    for (std::size_t i = done; i < done + count; ++i) {
      const ShapeRect& r = (*rects)[i];
      chunk.push_back(XRectangle{static_cast<short>(r.x), static_cast<short>(r.y),
                                 static_cast<unsigned short>(r.width),
                                 static_cast<unsigned short>(r.height)});
    }
    XShapeCombineRectangles(display, composed, ShapeBounding, client.x * scale, client.y * scale,
                            chunk.data(), static_cast<int>(chunk.size()),
                            done == 0 ? ShapeSet : ShapeUnion, YXBanded);
    done += count;
  } while (done < rects->size());
  CairoRegionPtr frame(cairo_region_create());
  add_frame(frame.get(), window, client_);
  chunk.clear();
  for (int i = 0; i < cairo_region_num_rectangles(frame.get()); ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(frame.get(), i, &r);
    chunk.push_back(XRectangle{static_cast<short>(r.x * scale), static_cast<short>(r.y * scale),
                               static_cast<unsigned short>(r.width * scale),
                               static_cast<unsigned short>(r.height * scale)});
  }
  if (!chunk.empty())
    XShapeCombineRectangles(display, composed, ShapeBounding, 0, 0, chunk.data(),
                            static_cast<int>(chunk.size()), ShapeUnion, YXBanded);
  gdk_x11_display_grab(gdk_display);
  XShapeCombineShape(display, xid, ShapeInput, 0, 0, composed, ShapeBounding, ShapeUnion);
  XShapeCombineShape(display, xid, ShapeBounding, 0, 0, composed, ShapeBounding, ShapeSet);
  XShapeCombineShape(display, xid, ShapeInput, 0, 0, composed, ShapeBounding, ShapeSet);
  gdk_x11_display_ungrab(gdk_display);
  XFlush(display);
}

unsigned long ColourKeyShape::scratch_window() {
  if (!scratch_) {
    // Never mapped: it holds a shape and nothing else. The server keeps a
    // shape whole, whatever the window's own size.
    Display* display = x_display();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    scratch_ = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  }
  return scratch_;
}

void paint_picture_key(cairo_t* cairo, DecodedPixels& pixels, int left, int top,
                       std::uint32_t key_rgb) {
  set_source_rgb(cairo, key_rgb ^ 1);
  cairo_rectangle(cairo, left, top, pixels.width(), pixels.height());
  cairo_fill(cairo);
  const std::vector<ShapeRect>& keyed = pixels.pixels_of_colour(key_rgb);
  if (keyed.empty()) return;
  set_source_rgb(cairo, key_rgb);
  for (const ShapeRect& r : keyed) cairo_rectangle(cairo, left + r.x, top + r.y, r.width, r.height);
  cairo_fill(cairo);
}

}  // namespace velumo::gtk

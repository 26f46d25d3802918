#include "platform/gtk/colour_key_shape.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "platform/error.h"
#include "platform/event_boundary.h"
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

void ColourKeyShape::views_drew(cairo_t* cairo, std::span<GtkWidget* const> views) {
  if (rendering_ || !key_) return;  // the draws of our own offscreen drawing
  const int scale = gtk_widget_get_scale_factor(client_);
  // A rectangle the client area draws, in its units and widened to whole
  // units: its parts on the views, as device pixels of the client area.
  auto add = [&](double x, double y, double width, double height) {
    const int left = static_cast<int>(std::floor(x)), top = static_cast<int>(std::floor(y));
    const int columns = static_cast<int>(std::ceil(x + width)) - left;
    const int rows = static_cast<int>(std::ceil(y + height)) - top;
    for (GtkWidget* view : views) {
      int view_x = 0, view_y = 0;
      if (!gtk_widget_is_drawable(view) ||
          !gtk_widget_translate_coordinates(view, client_, 0, 0, &view_x, &view_y))
        continue;
      const ShapeRect part =
          clip_to({left - view_x, top - view_y, columns, rows}, gtk_widget_get_allocated_width(view),
                  gtk_widget_get_allocated_height(view));
      if (part.width > 0)
        add_damage(damage_, {(view_x + part.x) * scale, (view_y + part.y) * scale,
                             part.width * scale, part.height * scale});
    }
  };
  CairoRectangleListPtr clip(cairo_copy_clip_rectangle_list(cairo));
  if (clip->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < clip->num_rectangles; ++i) {
      const cairo_rectangle_t& r = clip->rectangles[i];
      add(r.x, r.y, r.width, r.height);
    }
  } else {
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(cairo, &left, &top, &right, &bottom);
    add(left, top, right - left, bottom - top);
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

#include "platform/gtk/key_search.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "platform/error.h"
#include "platform/rules/translate.h"

namespace velumo::gtk {
namespace {

void set_source_rgb(cairo_t* cairo, std::uint32_t rgb) {
  cairo_set_source_rgb(cairo, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

}  // namespace

void KeySearch::restart(int width, int height, int scale) {
  rows_ = ShapeRows(width, height);
  scale_ = scale;
  last_drawn_.reset();
}

void KeySearch::forget() {
  last_drawn_.reset();
  spare_.reset();
}

bool KeySearch::search(const ShapeRect& area, std::uint32_t key_rgb) {
  if (area.width <= 0 || area.height <= 0) return false;
  const int scale = scale_;
  if (GtkWidget* child = sole_child_under(area)) {
    if (const std::optional<bool> changed = search_on(child, area, key_rgb)) return *changed;
  }
  last_drawn_.reset();  // rows_ changes beneath it
  // Every pixel of the area is painted (the client area's background first),
  // so the memory need not be cleared first.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, area.width);
  std::unique_ptr<unsigned char[]> memory(
      new (std::nothrow) unsigned char[static_cast<std::size_t>(stride) * area.height]);
  CairoSurfacePtr surface(
      memory ? cairo_image_surface_create_for_data(memory.get(), CAIRO_FORMAT_RGB24, area.width,
                                                   area.height, stride)
             : nullptr);
  if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw Error(tr("finding the colour key's shape"), tr("there is not enough memory for it"));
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
                       shape_without_key(top_row, area.width, area.height, -stride / 4, key_rgb));
}

GtkWidget* KeySearch::sole_child_under(const ShapeRect& area) const {
  struct Search {
    GtkWidget* client;
    ShapeRect area;
    int scale;
    GtkWidget* found = nullptr;
    bool others = false;  // another child meets the area
  } search{client_, area, scale_};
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
        const ShapeRect met =
            clip_to({a.x - drawn.x, a.y - drawn.y, a.width, a.height}, drawn.width, drawn.height);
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

std::optional<bool> KeySearch::search_on(GtkWidget* child, const ShapeRect& area,
                                         std::uint32_t key_rgb) {
  const int scale = scale_;
  // The pixels of the search before the last are drawn over when they are of
  // the same size.
  CairoSurfacePtr surface = std::move(spare_);
  if (!surface || cairo_image_surface_get_width(surface.get()) != area.width ||
      cairo_image_surface_get_height(surface.get()) != area.height)
    surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width, area.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw Error(tr("finding the colour key's shape"), tr("there is not enough memory for it"));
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
    // Upside down, as search() draws the client area.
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
  if (last_drawn_ && last_drawn_->area == area) {
    rows =
        rows_that_differ(top, top_row(last_drawn_->pixels.get()), area.width, area.height, -stride);
    if (rows.empty()) {
      spare_ = std::move(surface);
      return false;
    }
  }
  const std::uint32_t* first = top - static_cast<std::ptrdiff_t>(stride) * rows.first;
  const ShapeRect band{area.x, area.y + rows.first, area.width, rows.end - rows.first};
  if (!all_opaque(first, band.width, band.height, -stride)) return std::nullopt;
  const bool changed =
      rows_.replace(band, shape_without_key(first, band.width, band.height, -stride, key_rgb));
  if (last_drawn_) spare_ = std::move(last_drawn_->pixels);
  last_drawn_ = Drawn{area, std::move(surface)};
  return changed;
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

// Owners for cairo's pointers, as glib_ptr.h has them for GLib's.
#pragma once

#include <cairo.h>

#include <memory>

namespace velumo::gtk {

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDeleter {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
struct CairoRegionDeleter {
  void operator()(cairo_region_t* region) const { cairo_region_destroy(region); }
};

/// Owns a cairo surface.
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
/// Owns a cairo context.
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
/// Owns a cairo region.
using CairoRegionPtr = std::unique_ptr<cairo_region_t, CairoRegionDeleter>;

}  // namespace velumo::gtk

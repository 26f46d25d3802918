// The search of a GTK window's client area for the key colour: a part of it
// is drawn offscreen, in device pixels (at any desktop scale), and the
// pixels of the key colour are cut out of the shape kept, row by row, for
// the whole client area.
//
// It handles: a part that lies on one view alone, which paints it opaque:
// it is drawn from that view alone, and of such a part drawn as before only
// the rows whose pixels changed are searched; the engine's frames, which
// come bottom row first (the part is drawn upside down, so that a frame is
// copied rather than resampled); memory running out (an error; the part is
// not searched). Finding the key is plain cairo and GTK.
// It does not handle: when to search (search_schedule.h), what becomes of
// the shape (colour_key_shape.h), painting: the client area paints itself,
// and while rendering() holds it paints pictures with paint_picture_key().
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/rules/colour_key_bands.h"
#include "platform/gtk/cairo_ptr.h"
#include "platform/gtk/gtk_picture.h"

namespace velumo::gtk {

class KeySearch {
 public:
  /// `client` is the widget that fills the window's client area, drawn to
  /// find the key colour; it must outlive this.
  explicit KeySearch(GtkWidget* client) : client_(client) {}

  /// True while the client area is being drawn for the search.
  bool rendering() const { return rendering_; }
  /// Whether the shape kept is that of a client area of `width` x `height`
  /// device pixels at desktop scale `scale`.
  bool fits(int width, int height, int scale) const {
    return rows_.width() == width && rows_.height() == height && scale_ == scale;
  }
  /// Starts the shape of a client area of that size and scale anew; all of
  /// it is to be searched.
  void restart(int width, int height, int scale);
  /// Draws `area` (device pixels of the client area at the scale given to
  /// restart(), within it) and puts its shape without the pixels of colour
  /// `key_rgb` (0xRRGGBB) into the shape kept; returns whether that changed
  /// it. Throws Error when memory runs out.
  bool search(const ShapeRect& area, std::uint32_t key_rgb);
  /// The shape kept: the client area's pixels not of the key colour, as
  /// YX-banded rectangles in device pixels.
  std::vector<ShapeRect> rects() const { return rows_.rects(); }
  /// Lets go of the pixels kept from the searches before: no key is set.
  void forget();

 private:
  // The child of the client area that `area` lies on wholly, when no other
  // child that is drawn meets it; else null.
  GtkWidget* sole_child_under(const ShapeRect& area) const;
  // Draws `child` alone over `area`. Where it paints every pixel of the area
  // opaque, the window shows what it drew there: its shape goes into rows_
  // and whether that changed it comes back. Else nothing: the area must be
  // drawn whole.
  std::optional<bool> search_on(GtkWidget* child, const ShapeRect& area, std::uint32_t key_rgb);

  GtkWidget* client_;
  bool rendering_ = false;
  // The shape of the client area as last found, in device pixels at scale_.
  ShapeRows rows_;
  int scale_ = 0;
  // The pixels a child drew for the last search, whose shape rows_ holds for
  // their area: a search of the same area searches only the rows that changed.
  // (restart() lets them go: they are of the scale in force.)
  struct Drawn {
    ShapeRect area;
    CairoSurfacePtr pixels;
  };
  std::optional<Drawn> last_drawn_;
  CairoSurfacePtr spare_;  // the pixels of the search before, to draw over
};

/// Paints the picture `pixels` at (left, top) as the search sees it: a plain
/// colour that is not the key, and the key colour where the picture has it,
/// in layout units as the picture is painted (at a desktop scale each of its
/// pixels covers scale x scale device pixels).
/// Its own pixels need not come back from the X server for every search.
void paint_picture_key(cairo_t* cairo, DecodedPixels& pixels, int left, int top,
                       std::uint32_t key_rgb);

}  // namespace velumo::gtk

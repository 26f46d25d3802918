// The colour key of a GTK window on X11: the pixels of the client area that
// have the key colour are cut out of the window's X shapes, bounding (what is
// drawn) and input (where the pointer counts). The window draws its own
// title bar (window_frame.h): the shapes keep it, and leave out the shadow
// a compositing window manager has GTK draw around it.
//
// It handles: finding those pixels in an offscreen drawing of the client
// area in device pixels (at any desktop scale), keeping the shapes up to
// date while the views draw (at most every 100 ms, less often while a page
// keeps moving and the shape stays: ShapePace), shapes of any number of
// rectangles, and changing both shapes in step, so that no other client
// sees one changed and not the other. The work follows what changed: the
// shape is kept row by row, a view that drew has only the part it drew
// found again, and the window's shape is set only when it differs from the
// one it has. A part that lies on one view alone, which paints it opaque,
// is drawn from that view alone, and of a part drawn as before only the
// rows whose pixels changed are searched. Finding the key is plain cairo
// and GTK; apply() alone speaks to the X server.
// It does not handle: painting. The window paints its client area; while
// rendering() holds it paints pictures with paint_picture_key() instead.
// Nor displays without X shapes: there a ShapeApplier (shape_applier.h)
// applies what the same search finds.
#pragma once

#include <gtk/gtk.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/rules/colour_key_bands.h"
#include "platform/gtk/cairo_ptr.h"
#include "platform/gtk/gtk_picture.h"
#include "platform/gtk/shape_applier.h"

namespace velumo::gtk {

class ColourKeyShape {
 public:
  /// `window` is the top-level window; `client` the widget that fills its
  /// client area and is drawn to find the key colour. Both must outlive this.
  /// The shapes go to the X server, or with `applier` to it instead.
  ColourKeyShape(GtkWindow* window, GtkWidget* client,
                 std::unique_ptr<ShapeApplier> applier = nullptr);
  ~ColourKeyShape();
  ColourKeyShape(const ColourKeyShape&) = delete;
  ColourKeyShape& operator=(const ColourKeyShape&) = delete;

  /// Sets the key colour (0xRRGGBB), or with nothing ends the colour key and
  /// gives the window its whole shape back. The shapes follow soon.
  void set_key(std::optional<std::uint32_t> rgb);
  /// The key colour in force, if any.
  std::optional<std::uint32_t> key() const { return key_; }
  /// True while the client area is being drawn for the shape.
  bool rendering() const { return rendering_; }
  /// Something in the client area changed or moved (its size, background,
  /// pictures): the whole shape is found again soon.
  void schedule();
  /// The client area draws `drawn` (its own units: the extents of its
  /// clip), and `views` (children of it) draw next within the same clip: the
  /// parts of the views in it are found again soon, the rest of the shape is
  /// kept. Views not drawn now (hidden, unmapped) count for nothing.
  void views_drew(const GdkRectangle& drawn, std::span<GtkWidget* const> views);
  /// Finds the whole shape again now and applies it when it differs from the
  /// window's; returns the number of rectangles that make it (none while no
  /// key is set). The requests are sent; another client sees them after a
  /// round trip of ours.
  std::size_t update();

 private:
  static gboolean on_timeout(gpointer self);
  // Runs refresh() soon: at once, or at the pace after the last time.
  void start_timer();
  // Finds again what changed since the last time and applies the shape when
  // it differs from the window's; returns its number of rectangles.
  std::size_t refresh();
  // Draws `area` of the client area (device pixels) offscreen and puts its
  // shape in rows_; returns whether that changed it.
  bool find_key_in(const ShapeRect& area, int scale);
  // The child of the client area that `area` lies on wholly, when no other
  // child that is drawn meets it; else null.
  GtkWidget* sole_child_under(const ShapeRect& area, int scale) const;
  // Draws `child` alone over `area`. Where it paints every pixel of the area
  // opaque, the window shows what it drew there: its shape goes into rows_
  // and whether that changed it comes back. Else nothing: the area must be
  // drawn whole.
  std::optional<bool> find_key_on(GtkWidget* child, const ShapeRect& area, int scale);
  // The window's shape becomes `rects`, or with null its whole self. Sent
  // only when it differs from the shape the window has.
  void set_shape(std::vector<ShapeRect>* rects);
  // Sends the X requests that make `rects` (or with null the whole window)
  // the window's bounding and input shapes.
  void apply(const std::vector<ShapeRect>* rects);
  unsigned long scratch_window();
  // The window's size and where the client area lies in it: the shape is
  // set again when they change, as the frame around the client area does.
  using Frame = std::array<int, 4>;
  Frame frame() const;

  GtkWindow* window_;
  GtkWidget* client_;
  std::optional<std::uint32_t> key_;
  bool rendering_ = false;
  guint source_ = 0;
  gint64 last_update_ = 0;
  ShapePace pace_;
  // The shape of the client area as last found, in device pixels at rows_scale_.
  ShapeRows rows_;
  int rows_scale_ = 0;
  bool whole_ = true;              // all of rows_ must be found again
  std::vector<ShapeRect> damage_;  // device pixels drawn since rows_ was found
  // The pixels a child drew for the last search, whose shape rows_ holds for
  // their area: a search of the same area searches only the rows that changed.
  struct Drawn {
    ShapeRect area;
    int scale;
    CairoSurfacePtr pixels;
  };
  std::optional<Drawn> last_drawn_;
  CairoSurfacePtr spare_;  // the pixels of the search before, to draw over
  // The shape the window has, when we set one, and the GDK window it is on.
  std::optional<std::vector<ShapeRect>> sent_;
  GdkWindow* sent_on_ = nullptr;
  Frame sent_frame_{};
  unsigned long scratch_ = 0;  // X window id, made on first use
  std::unique_ptr<ShapeApplier> applier_;
};

/// Paints the picture `pixels` at (left, top) as the shape sees it: a plain
/// colour that is not the key, and the key colour where the picture has it,
/// in layout units as the picture is painted (at a desktop scale each of its
/// pixels covers scale x scale device pixels).
/// Its own pixels need not come back from the X server for every shape.
void paint_picture_key(cairo_t* cairo, DecodedPixels& pixels, int left, int top,
                       std::uint32_t key_rgb);

}  // namespace velumo::gtk

// The colour key of a GTK window: the pixels of the client area that have
// the key colour are cut out of the window's shape, on X11 its X shapes
// (x_shape.h), on Wayland its input region and alpha (wayland_shape.h).
//
// It handles: keeping the shape up to date while the views draw, at the
// pace search_schedule.h sets; following what changed: the shape is kept
// row by row (key_search.h), a view that drew has only the part it drew
// found again, and the window's shape is set only when it differs from the
// one it has (the same rectangles on the same window within the same
// frame); ending the key, which gives the window its whole shape back.
// It does not handle: painting. The window paints its client area; while
// rendering() holds it paints pictures with paint_picture_key() instead.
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
#include "platform/gtk/key_search.h"
#include "platform/gtk/search_schedule.h"
#include "platform/gtk/shape_applier.h"

namespace velumo::gtk {

class ColourKeyShape {
 public:
  /// `window` is the top-level window; `client` the widget that fills its
  /// client area and is drawn to find the key colour. Both must outlive this.
  /// The shapes go to the display through `applier`.
  ColourKeyShape(GtkWindow* window, GtkWidget* client, std::unique_ptr<ShapeApplier> applier);
  ColourKeyShape(const ColourKeyShape&) = delete;
  ColourKeyShape& operator=(const ColourKeyShape&) = delete;

  /// Sets the key colour (0xRRGGBB), or with nothing ends the colour key and
  /// gives the window its whole shape back. The shapes follow soon.
  void set_key(std::optional<std::uint32_t> rgb);
  /// The key colour in force, if any.
  std::optional<std::uint32_t> key() const { return key_; }
  /// True while the client area is being drawn for the shape.
  bool rendering() const { return search_.rendering(); }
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
  // Finds again what changed since the last time and applies the shape when
  // it differs from the window's; returns its number of rectangles.
  std::size_t refresh();
  // The window's shape becomes `rects`, or with null its whole self. Sent
  // only when it differs from the shape the window has.
  void set_shape(std::vector<ShapeRect>* rects);
  // The window's size and where the client area lies in it: the shape is
  // set again when they change, as the frame around the client area does.
  using Frame = std::array<int, 4>;
  Frame frame() const;

  GtkWindow* window_;
  GtkWidget* client_;
  std::optional<std::uint32_t> key_;
  KeySearch search_;
  SearchSchedule schedule_;
  // The shape the window has, when we set one, and the GDK window it is on.
  std::optional<std::vector<ShapeRect>> sent_;
  GdkWindow* sent_on_ = nullptr;
  Frame sent_frame_{};
  std::unique_ptr<ShapeApplier> applier_;
};

}  // namespace velumo::gtk

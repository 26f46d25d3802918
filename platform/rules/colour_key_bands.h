// The shape of a colour-keyed window: which pixels of its rendered client
// area stay, as rectangles in the order the X Shape extension calls
// YX-banded (sorted by top, then left; rectangles of one band share their
// top and height); and that shape kept row by row, so that the part of it
// one view drew anew replaces what was there while the rest is kept. Plain
// C++ on plain pixel grids.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velumo {

struct ShapeRect {
  int x;
  int y;
  int width;
  int height;
  friend bool operator==(const ShapeRect&, const ShapeRect&) = default;
};

/// Covers every pixel of the image whose colour is not `key_rgb` (0xRRGGBB;
/// the top byte of each pixel is ignored) with rectangles: one per run of
/// such pixels in a row, and consecutive rows with the same runs merged into
/// one band. `stride` counts pixels from one row to the next; it is
/// negative for rows kept bottom-up, `pixels` then being the top row.
std::vector<ShapeRect> shape_without_key(const std::uint32_t* pixels, int width, int height,
                                         int stride, std::uint32_t key_rgb);

/// The opposite: covers every pixel whose colour is `rgb`, in the same order.
std::vector<ShapeRect> shape_of_colour(const std::uint32_t* pixels, int width, int height,
                                       int stride, std::uint32_t rgb);

/// Whether every pixel of the image is opaque: its top byte (alpha) 0xFF.
/// `stride` as for shape_without_key().
bool all_opaque(const std::uint32_t* pixels, int width, int height, int stride);

/// Rows [first, end) of an image.
struct RowSpan {
  int first;
  int end;
  bool empty() const { return first >= end; }
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

/// The rows from the first to the last in which images `a` and `b` (the
/// same size and stride) differ in any of their width's pixels; empty when
/// they are equal.
RowSpan rows_that_differ(const std::uint32_t* a, const std::uint32_t* b, int width, int height,
                         int stride);

/// One run of pixels of a row that lie in a shape: columns [begin, end).
struct ShapeRun {
  int begin;
  int end;
  friend bool operator==(const ShapeRun&, const ShapeRun&) = default;
};

/// The shape of an area of width x height pixels, row by row.
class ShapeRows {
 public:
  /// An area with no pixel in its shape.
  ShapeRows(int width = 0, int height = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  /// Replaces the part of the shape inside `area` by `rects` (relative to
  /// the area's top-left corner, in any order, as shape_without_key() gives
  /// them for the area's pixels). What lies beyond the area, or beyond the
  /// whole, is left out. Returns whether the shape changed.
  bool replace(ShapeRect area, const std::vector<ShapeRect>& rects);
  /// The shape as YX-banded rectangles, as shape_without_key() would give
  /// them for the whole area.
  std::vector<ShapeRect> rects() const;

  friend bool operator==(const ShapeRows&, const ShapeRows&) = default;

 private:
  int width_;
  int height_;
  std::vector<std::vector<ShapeRun>> rows_;  // sorted, apart, none empty
};

/// Adds `rect` to the areas to draw again, `areas` (rectangles that neither
/// overlap nor touch): it merges with those it overlaps or touches into
/// their bounding rectangle, until none does; beyond `most` areas all of
/// them merge into one. Empty rectangles add nothing.
void add_damage(std::vector<ShapeRect>& areas, ShapeRect rect, std::size_t most = 8);

/// `rect` cut to the area of width x height at the origin; empty (zero
/// width and height) when nothing of it lies inside.
ShapeRect clip_to(ShapeRect rect, int width, int height);

/// How soon the shape is searched again after a search, while pages keep
/// drawing. A page that keeps moving without changing the shape (a turning
/// icon) is searched less and less often, down to every kSlowest; a search
/// that finds the shape changed, a first search after the pages were still,
/// or a change of the window itself (hurry()) makes it quick again.
class ShapePace {
 public:
  using Duration = std::chrono::milliseconds;
  static constexpr Duration kQuickest{100};
  static constexpr Duration kSlowest{400};

  /// The least time from the last search to the next.
  Duration wait() const { return wait_; }
  /// A search found the shape `changed` or as it was, `since_last` after the
  /// one before it.
  void searched(bool changed, Duration since_last);
  /// Something besides the pages changed: the next searches come quickly.
  void hurry() { wait_ = kQuickest; }

 private:
  Duration wait_ = kQuickest;
};

}  // namespace velumo

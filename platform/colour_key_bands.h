// The shape of a colour-keyed window: which pixels of its rendered client
// area stay, as rectangles in the order the X Shape extension calls
// YX-banded (sorted by top, then left; rectangles of one band share their
// top and height). Plain C++ on plain pixel grids.
#pragma once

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
/// one band. `stride` counts pixels.
std::vector<ShapeRect> shape_without_key(const std::uint32_t* pixels, int width, int height,
                                         int stride, std::uint32_t key_rgb);

/// The opposite: covers every pixel whose colour is `rgb`, in the same order.
std::vector<ShapeRect> shape_of_colour(const std::uint32_t* pixels, int width, int height,
                                       int stride, std::uint32_t rgb);

}  // namespace velumo

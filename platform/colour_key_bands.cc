/*
 * Scans the picture row by row, cuts each row into runs of wanted pixels, and grows the open
 * band's rectangles while the runs repeat. Both public functions share this scan and differ only
 * in which pixels they want.
 */
#include "platform/colour_key_bands.h"

#include <algorithm>

namespace velumo {
namespace {

struct Run {
  int begin;
  int end;
  friend bool operator==(const Run&, const Run&) = default;
};

// Runs of the pixels whose colour is (`of_colour`) or is not `rgb`.
void runs_of_row(const std::uint32_t* row, int width, std::uint32_t rgb, bool of_colour,
                 std::vector<Run>& runs) {
  // Masking drops the top byte, so pixels that differ only in alpha count as one colour.
  auto wanted = [&](int x) { return ((row[x] & 0xFFFFFFu) == rgb) == of_colour; };
  runs.clear();
  int x = 0;
  while (x < width) {
    while (x < width && !wanted(x)) ++x;
    if (x == width) break;
    const int begin = x;
    while (x < width && wanted(x)) ++x;
    // `end` is one past the last pixel: wanted pixels 1 and 2 give {1, 3}, a width of 2.
    runs.push_back({begin, x});
  }
}

std::vector<ShapeRect> banded_shape(const std::uint32_t* pixels, int width, int height, int stride,
                                    std::uint32_t rgb, bool of_colour) {
  std::vector<ShapeRect> rects;
  std::vector<Run> band;  // runs of the band now open
  std::vector<Run> row;
  std::size_t band_start = 0;
  rgb &= 0xFFFFFFu;
  for (int y = 0; y < height; ++y) {
    // The signed offset lets a negative stride walk upwards from the last row in memory.
    runs_of_row(pixels + static_cast<std::ptrdiff_t>(y) * stride, width, rgb, of_colour, row);
    if (y > 0 && row == band) {
      for (std::size_t i = band_start; i < rects.size(); ++i) ++rects[i].height;
      continue;
    }
    // A row without runs opens a band with no rectangles, so equal rows on either side of it stay
    // separate bands.
    band_start = rects.size();
    for (const Run& run : row) rects.push_back({run.begin, y, run.end - run.begin, 1});
    // The old band's runs left in `row` are cleared by the next scan, which can reuse their
    // storage.
    std::swap(band, row);
  }
  return rects;
}

}  // namespace

std::vector<ShapeRect> shape_without_key(const std::uint32_t* pixels, int width, int height,
                                         int stride, std::uint32_t key_rgb) {
  return banded_shape(pixels, width, height, stride, key_rgb, /*of_colour=*/false);
}

std::vector<ShapeRect> shape_of_colour(const std::uint32_t* pixels, int width, int height,
                                       int stride, std::uint32_t rgb) {
  return banded_shape(pixels, width, height, stride, rgb, /*of_colour=*/true);
}

}  // namespace velumo

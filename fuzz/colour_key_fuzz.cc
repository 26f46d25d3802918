// The colour key's search over a page's pixels, which the pages' own
// content decides: the input's first two bytes give the picture's size, the
// rest its pixels, each byte one of a few colours (the key among them, and
// the key with another alpha). The shape covers exactly the pixels that are
// not the key, in bands apart; the rows kept bottom-up give the same shape
// mirrored; a shape put together from areas is the whole one's.
#include <algorithm>
#include <array>

#include "fuzz/fuzz_input.h"
#include "platform/rules/colour_key_bands.h"

namespace {

constexpr std::uint32_t kKey = 0x0000FF;
constexpr std::array<std::uint32_t, 4> kColours = {0xFF0000FF, 0x000000FF, 0xFF00FF00, 0xFF0000FE};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velumo;
  using velumo::fuzz::expect;
  if (size < 2) return 0;
  const int width = 1 + data[0] % 40, height = 1 + data[1] % 40;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, kColours[2]);
  for (std::size_t i = 2; i < size && i - 2 < pixels.size(); ++i)
    pixels[i - 2] = kColours[data[i] % kColours.size()];
  auto key_at = [&](int x, int y) { return (pixels[y * width + x] & 0xFFFFFF) == kKey; };

  const std::vector<ShapeRect> shape = shape_without_key(pixels.data(), width, height, width, kKey);
  std::vector<int> covered(pixels.size(), 0);
  for (const ShapeRect& rect : shape) {
    expect(rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 &&
               rect.x + rect.width <= width && rect.y + rect.height <= height,
           "a rectangle lies in the picture");
    for (int y = rect.y; y < rect.y + rect.height; ++y)
      for (int x = rect.x; x < rect.x + rect.width; ++x) ++covered[y * width + x];
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      expect(covered[y * width + x] == (key_at(x, y) ? 0 : 1),
             "every pixel but the key's is covered, once");

  // The same rows kept bottom-up: `pixels` is then the last row's start.
  std::vector<std::uint32_t> flipped(pixels.size());
  for (int y = 0; y < height; ++y)
    std::copy_n(&pixels[y * width], width, &flipped[(height - 1 - y) * width]);
  const std::vector<ShapeRect> bottom_up = shape_without_key(
      flipped.data() + (height - 1) * width, width, height, -width, kKey);
  expect(bottom_up == shape, "rows kept bottom-up give the same shape");

  // The whole shape, put together from the top and bottom halves.
  ShapeRows rows(width, height);
  const int half = height / 2;
  rows.replace({0, 0, width, height}, shape);
  if (half > 0) {
    rows.replace({0, 0, width, half}, shape_without_key(pixels.data(), width, half, width, kKey));
    rows.replace({0, half, width, height - half},
                 shape_without_key(pixels.data() + half * width, width, height - half, width, kKey));
  }
  expect(rows.rects() == shape, "a shape put together from areas is the whole one's");

  const std::vector<ShapeRect> keyed = shape_of_colour(pixels.data(), width, height, width, kKey);
  int keyed_pixels = 0;
  for (const ShapeRect& rect : keyed) keyed_pixels += rect.width * rect.height;
  int key_pixels = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) key_pixels += key_at(x, y);
  expect(keyed_pixels == key_pixels, "the key's own shape covers the key's pixels");
  const RowSpan differ = rows_that_differ(pixels.data(), flipped.data(), width, height, width);
  expect(differ.empty() || (differ.first >= 0 && differ.end <= height), "the rows that differ lie in the picture");
  return 0;
}

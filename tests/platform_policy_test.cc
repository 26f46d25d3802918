// Policies that every host follows alike: retrying pages, keeping views,
// finding the key colour in a picture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/colour_key_bands.h"
#include "platform/load_retry.h"
#include "platform/view_registry.h"

namespace velumo {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

TEST(LoadRetry, SaysEachNewReasonOnceAndStartsOverForANewPage) {
  LoadRetry retry;
  retry.start("http://weather.test/");
  EXPECT_THAT(retry.failed("Could not connect"),
              Optional(std::string(
                  "loading http://weather.test/: Could not connect; trying again every 3 s")));
  EXPECT_EQ(retry.failed("Could not connect"), std::nullopt) << "the same reason again";
  EXPECT_NE(retry.failed("Not found"), std::nullopt) << "a new reason";
  EXPECT_NE(retry.failed("Could not connect"), std::nullopt) << "back to the first reason";
  retry.start("http://weather.test/");
  EXPECT_NE(retry.failed("Could not connect"), std::nullopt) << "a new navigation";
}

TEST(ViewRegistry, FindsViewsByIdAndNamesTheKindOfAMissingOne) {
  ViewIds ids;
  ViewRegistry<std::string> fields("text field");
  ViewRegistry<int> pictures("picture view");
  const ViewId picture = ids.next(), field = ids.next();
  pictures.add(picture, 7);
  fields.add(field, "Text1");
  EXPECT_NE(picture, field);
  EXPECT_EQ(fields.at(field, "reading a text field"), "Text1");
  try {
    fields.at(picture, "reading a text field");
    FAIL() << "a picture view's id named a text field";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "reading a text field: there is no such text field");
  }
}

// Pixel grids written as text: '#' has the key colour, '.' does not.
struct Grid {
  int width = 0;
  std::vector<std::uint32_t> pixels;
};
constexpr std::uint32_t kKey = 0x0000FF;

Grid grid(std::initializer_list<const char*> rows) {
  Grid g;
  for (const char* row : rows) {
    g.width = static_cast<int>(std::char_traits<char>::length(row));
    for (const char* p = row; *p; ++p) g.pixels.push_back(*p == '#' ? 0xFF000000 | kKey : 0x00FF00);
  }
  return g;
}

std::vector<ShapeRect> without_key(const Grid& g, int stride = 0) {
  const int height = static_cast<int>(g.pixels.size()) / g.width;
  return shape_without_key(g.pixels.data(), g.width, height, stride ? stride : g.width, kKey);
}

TEST(ColourKeyBands, CoverEveryPixelButTheKeyInYxBands) {
  struct Case {
    const char* name;
    Grid grid;
    std::vector<ShapeRect> rects;
  };
  const Case cases[] = {
      {"NoKey", grid({"...", "..."}), {{0, 0, 3, 2}}},
      {"AllKey", grid({"##", "##"}), {}},
      {"HoleInTheMiddle",
       grid({"...", ".#.", "..."}),
       {{0, 0, 3, 1}, {0, 1, 1, 1}, {2, 1, 1, 1}, {0, 2, 3, 1}}},
      {"EqualRowsMergeIntoOneBand",
       grid({"#..#", "#..#", "#..#", "...."}),
       {{1, 0, 2, 3}, {0, 3, 4, 1}}},
      {"KeyRowsLeaveNoBand", grid({"..", "##", ".."}), {{0, 0, 2, 1}, {0, 2, 2, 1}}},
      {"Checkerboard", grid({"#.", ".#"}), {{1, 0, 1, 1}, {0, 1, 1, 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(without_key(c.grid), c.rects) << c.name;
}

TEST(ColourKeyBands, TheTopByteAndPixelsBeyondTheWidthDoNotCount) {
  // Three pixels a row in memory, two of them in the picture.
  Grid g = grid({"..#", "#.#"});
  g.width = 2;
  EXPECT_THAT(shape_without_key(g.pixels.data(), 2, 2, 3, kKey),
              ElementsAre(ShapeRect{0, 0, 2, 1}, ShapeRect{1, 1, 1, 1}));
  const std::vector<std::uint32_t> alpha_differs{0x12000000 | kKey, 0x00000000 | kKey};
  EXPECT_TRUE(shape_without_key(alpha_differs.data(), 2, 1, 2, kKey).empty());
}

TEST(ColourKeyBands, ShapeOfColourIsTheKeyedPixels) {
  const Grid g = grid({"#..#", "#..#", "...."});
  EXPECT_THAT(shape_of_colour(g.pixels.data(), 4, 3, 4, kKey),
              ElementsAre(ShapeRect{0, 0, 1, 2}, ShapeRect{3, 0, 1, 2}));
}

}  // namespace
}  // namespace velumo

// Policies that every host follows alike: retrying pages, keeping views,
// finding the key colour in a picture, keeping a shape up to date by parts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/rules/colour_key_bands.h"
#include "platform/rules/load_retry.h"
#include "platform/rules/view_registry.h"

namespace velumo {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

TEST(LoadRetry, SaysEachNewReasonOnceAndStartsOverForANewPage) {
  LoadRetry retry;
  // start() gives the address that the messages name and forgets the last reason, which is why the
  // same address and reason are reported again after the second start() below.
  retry.start("http://weather.test/");
  EXPECT_THAT(retry.failed("Could not connect"),
              Optional(std::string(
                  "loading http://weather.test/: Could not connect; trying again every 3 s")));
  EXPECT_EQ(retry.failed("Could not connect"), std::nullopt) << "the same reason again";
  EXPECT_NE(retry.failed("Not found"), std::nullopt) << "a new reason";
  // Only the latest reason is compared: "Could not connect" was said before, but "Not found" came
  // in between, so it is news again.
  EXPECT_NE(retry.failed("Could not connect"), std::nullopt) << "back to the first reason";
  retry.start("http://weather.test/");
  EXPECT_NE(retry.failed("Could not connect"), std::nullopt) << "a new navigation";
}

TEST(ViewRegistry, FindsViewsByIdAndNamesTheKindOfAMissingOne) {
  ViewIds ids;
  ViewRegistry<std::string> fields("text field");
  ViewRegistry<int> pictures("picture view");
  // Both ids come from one ViewIds, so they differ across kinds of view. That is what lets a
  // picture's id find nothing among the fields instead of some other view.
  const ViewId picture = ids.next(), field = ids.next();
  pictures.add(picture, 7);
  fields.add(field, "Text1");
  EXPECT_NE(picture, field);
  EXPECT_EQ(fields.at(field, "reading a text field"), "Text1");
  try {
    fields.at(picture, "reading a text field");
    FAIL() << "a picture view's id named a text field";
  } catch (const Error& error) {
    // The message joins the action passed to at() with the kind name given to the registry's
    // constructor.
    EXPECT_STREQ(error.what(), "reading a text field: there is no such text field");
  }
}

// Pixel grids written as text: '#' has the key colour, '.' does not.
struct Grid {
  // The height is not stored: without_key() divides the pixel count by this width, so a grid needs
  // at least one non-empty row.
  int width = 0;
  std::vector<std::uint32_t> pixels;
};
constexpr std::uint32_t kKey = 0x0000FF;

Grid grid(std::initializer_list<const char*> rows) {
  Grid g;
  for (const char* row : rows) {
    // The last row sets the width for the whole grid, so rows must be equally long.
    g.width = static_cast<int>(std::char_traits<char>::length(row));
    // Key pixels get a top byte of FF although kKey has 00 there, so each grid also relies on the
    // search ignoring that byte.
    for (const char* p = row; *p; ++p) g.pixels.push_back(*p == '#' ? 0xFF000000 | kKey : 0x00FF00);
  }
  return g;
}

// A stride of 0 stands for rows stored without a gap, one width apart.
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
  // Rectangles are x, y, width, height, listed top to bottom and then left to right. Rows merge
  // only when they are adjacent and have the same runs: in HoleInTheMiddle the first and last rows
  // are alike, yet stay two bands because the split row {0, 1, 1, 1}, {2, 1, 1, 1} lies between
  // them.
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
  // The stride stays 3 while the width becomes 2, so the '#' ending each row must be ignored. The
  // function is called directly because without_key() would work out a height of 6 / 2 = 3 from
  // the narrowed grid.
  g.width = 2;
  EXPECT_THAT(shape_without_key(g.pixels.data(), 2, 2, 3, kKey),
              ElementsAre(ShapeRect{0, 0, 2, 1}, ShapeRect{1, 1, 1, 1}));
  const std::vector<std::uint32_t> alpha_differs{0x12000000 | kKey, 0x00000000 | kKey};
  EXPECT_TRUE(shape_without_key(alpha_differs.data(), 2, 1, 2, kKey).empty());
}

TEST(ColourKeyBands, RowsKeptBottomUpGiveTheSameShape) {
  const Grid top_down = grid({"#..#", "#..#", "....", ".##."});
  const Grid bottom_up = grid({".##.", "....", "#..#", "#..#"});
  // The pointer goes to the image's top row, which is last in memory at 3 rows * 4 pixels = 12,
  // and the negative stride steps back from there.
  EXPECT_EQ(shape_without_key(bottom_up.pixels.data() + 3 * 4, 4, 4, -4, kKey),
            without_key(top_down));
}

TEST(ColourKeyBands, ShapeOfColourIsTheKeyedPixels) {
  const Grid g = grid({"#..#", "#..#", "....", "####"});
  // The complement of without_key(): the row without any key pixel gives no rectangle, and the two
  // equal rows above it merge into bands two rows high.
  EXPECT_THAT(shape_of_colour(g.pixels.data(), 4, 4, 4, kKey),
              ElementsAre(ShapeRect{0, 0, 1, 2}, ShapeRect{3, 0, 1, 2}, ShapeRect{0, 3, 4, 1}));
}

// What decides whether a view's own drawing can stand for the window's, and
// which of its rows must be searched again: three pixels a row, in memory
// four (the fourth lies beyond the width and never counts).
TEST(ColourKeyBands, OpaquePixelsAndTheRowsThatChanged) {
  // t is the same colour as o, with a top byte below FF. The top byte of beyond is 0, so
  // all_opaque() would fail if it looked past the width.
  constexpr std::uint32_t o = 0xFF102030, t = 0x7F102030, beyond = 0x00ABCDEF;
  const std::vector<std::uint32_t> drawn{o, o, o, beyond,  //
                                         o, o, o, beyond,  //
                                         o, o, o, beyond};
  EXPECT_TRUE(all_opaque(drawn.data(), 3, 3, 4));
  // Index 8 is the start of the third row in memory, since rows are four pixels apart.
  EXPECT_TRUE(all_opaque(drawn.data() + 8, 3, 3, -4)) << "rows kept bottom-up";
  std::vector<std::uint32_t> see_through = drawn;
  // Index 5 is row 1, column 1, well inside the picture, so it must be found in either row order.
  see_through[5] = t;
  EXPECT_FALSE(all_opaque(see_through.data(), 3, 3, 4));
  EXPECT_FALSE(all_opaque(see_through.data() + 8, 3, 3, -4));

  struct Case {
    const char* name;
    std::vector<std::size_t> changed;  // pixels of `drawn` that differ
    RowSpan rows;
  };
  // An index divided by 4 gives the row, and a remainder of 3 means beyond the width. A span runs
  // from the first changed row to one past the last: {0, 10} touches rows 0 and 2 and gives {0,
  // 3}. In LastRow, 11 is ignored and 8 alone gives {2, 3}.
  const Case cases[] = {
      {"Equal", {}, {0, 0}},
      {"BeyondTheWidthOnly", {3, 7}, {0, 0}},
      {"OneRow", {4}, {1, 2}},
      {"FirstAndLastTakeTheRowsBetween", {0, 10}, {0, 3}},
      {"LastRow", {11, 8}, {2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> now = drawn;
    // Flips one colour bit and leaves the top byte as it was.
    for (std::size_t i : c.changed) now[i] ^= 0x00010000;
    EXPECT_EQ(rows_that_differ(now.data(), drawn.data(), 3, 3, 4), c.rows) << c.name;
  }
  std::vector<std::uint32_t> now = drawn;
  now[0] ^= 1;  // the last row kept in memory is the first row of the image
  EXPECT_EQ(rows_that_differ(now.data() + 8, drawn.data() + 8, 3, 3, -4), (RowSpan{2, 3}));
}

// A part of the window drawn anew replaces that part of the kept shape: the
// result is the shape of the whole grid with the area's new pixels pasted in.
TEST(ShapeRows, AreaDrawnAnewReplacesItsPartOfTheShape) {
  struct Case {
    const char* name;
    Grid whole;
    // In the coordinates of the whole grid, and allowed to reach outside it.
    ShapeRect area;
    Grid drawn;  // the area's new pixels, area-sized
    bool changes;
  };
  // In RunsBesideTheAreaJoinItsRuns, "#.##.#" becomes "#....#", whose shape is the single run {1,
  // 0, 4, 1}. In AreaPartlyBeyondTheWholeIsCut the area starts at row -1, so its first row is
  // dropped. Of its second row ".##", the first two pixels land at columns 2 and 3 of row 0 and
  // the third falls outside.
  const Case cases[] = {
      {"HoleAppears", grid({"....", "....", "...."}), {1, 1, 2, 1}, grid({"#."}), true},
      {"SamePixelsAgainChangeNothing",
       grid({"....", ".#..", "...."}),
       {0, 0, 4, 3},
       grid({"....", ".#..", "...."}),
       false},
      {"HoleMovesWithinTheArea",
       grid({"......", ".#....", "......"}),
       {1, 1, 3, 1},
       grid({"..#"}),
       true},
      {"RunsAcrossBothEdgesAreCutThere", grid({"......"}), {2, 0, 2, 1}, grid({"##"}), true},
      {"RunsBesideTheAreaJoinItsRuns", grid({"#.##.#"}), {2, 0, 2, 1}, grid({".."}), true},
      {"RowsAlikeAgainFormOneBand",
       grid({"#...", "..#.", "#..."}),
       {2, 1, 1, 1},
       grid({"."}),
       true},
      {"AllKeyAreaOnAFullShape",
       grid({"...", "...", "..."}),
       {0, 0, 3, 3},
       grid({"###", "###", "###"}),
       true},
      {"AreaPartlyBeyondTheWholeIsCut",
       grid({"....", "...."}),
       {2, -1, 3, 2},
       grid({"###", ".##"}),
       true},
      {"EmptyAreaChangesNothing", grid({"..", ".."}), {1, 1, 0, 1}, grid({"#"}), false},
      {"AreaOutsideChangesNothing", grid({"..", ".."}), {5, 5, 1, 1}, grid({"#"}), false},
  };
  for (const Case& c : cases) {
    const int height = static_cast<int>(c.whole.pixels.size()) / c.whole.width;
    ShapeRows rows(c.whole.width, height);
    // The starting shape is loaded by replacing the full area. It is asserted first, so that a
    // later mismatch can only come from the partial replacement.
    rows.replace({0, 0, c.whole.width, height}, without_key(c.whole));
    ASSERT_EQ(rows.rects(), without_key(c.whole)) << c.name;

    // The new rectangles count from the area's own corner, not the window's. The result tells
    // whether the shape really changed, not whether an area was given.
    EXPECT_EQ(rows.replace(c.area, without_key(c.drawn)), c.changes) << c.name;
    // The expected shape is found the slow way, by pasting pixels and searching the whole grid
    // again, so it does not depend on how ShapeRows cuts and joins runs.
    Grid expected = c.whole;
    for (int y = 0; y < c.area.height; ++y) {
      for (int x = 0; x < c.area.width; ++x) {
        const int wx = c.area.x + x, wy = c.area.y + y;
        // Pixels outside the whole are skipped before the index is formed, as a negative one would
        // turn into a huge size_t.
        if (wx < 0 || wy < 0 || wx >= c.whole.width || wy >= height) continue;
        expected.pixels[static_cast<std::size_t>(wy * c.whole.width + wx)] =
            c.drawn.pixels[static_cast<std::size_t>(y * c.drawn.width + x)];
      }
    }
    EXPECT_EQ(rows.rects(), without_key(expected)) << c.name;
  }
}

TEST(ShapeRows, EqualWhenTheyHoldTheSameShape) {
  ShapeRows a(3, 2), b(3, 2);
  a.replace({0, 0, 3, 2}, {{0, 0, 3, 2}});
  b.replace({0, 0, 3, 1}, {{0, 0, 3, 1}});
  EXPECT_NE(a, b);
  // The area starts at row 1 and its rectangles at row 0, because they are relative to it. The
  // pieces {0, 0, 1, 1} and {1, 0, 2, 1} meet at column 1 and must be kept as one run, or the
  // comparison below would fail.
  b.replace({0, 1, 3, 1}, {{0, 0, 1, 1}, {1, 0, 2, 1}});  // the same row in two pieces
  EXPECT_EQ(a, b);
  ShapeRows c(3, 2);
  c.replace({0, 0, 3, 2}, {{1, 1, 2, 1}, {0, 0, 3, 1}, {0, 1, 1, 1}});  // in no order
  EXPECT_EQ(a, c);
  EXPECT_NE(a, ShapeRows(3, 3)) << "another size";
}

TEST(Damage, AreasThatOverlapOrTouchMergeOthersStayApart) {
  struct Case {
    const char* name;
    std::vector<ShapeRect> added;
    std::vector<ShapeRect> areas;
  };
  // Merged areas become their bounding box, and touching at a corner is enough. In GrowsIntoAThird
  // the new {1, 1, 2, 2} meets both earlier areas at corners, so all three become {0, 0, 4, 4}.
  const Case cases[] = {
      {"Apart", {{0, 0, 2, 2}, {5, 5, 1, 1}}, {{0, 0, 2, 2}, {5, 5, 1, 1}}},
      {"Overlapping", {{0, 0, 2, 2}, {1, 1, 2, 2}}, {{0, 0, 3, 3}}},
      {"SharingAnEdge", {{0, 0, 2, 2}, {2, 0, 1, 1}}, {{0, 0, 3, 2}}},
      {"OneBridgesTwo", {{0, 0, 1, 1}, {4, 0, 1, 1}, {1, 0, 3, 1}}, {{0, 0, 5, 1}}},
      {"GrowsIntoAThird", {{0, 0, 1, 1}, {3, 3, 1, 1}, {1, 1, 2, 2}}, {{0, 0, 4, 4}}},
      {"EmptyAddsNothing", {{0, 0, 1, 1}, {5, 5, 0, 3}, {7, 7, 3, 0}}, {{0, 0, 1, 1}}},
      {"BeyondTheMostAllMerge",
       {{0, 0, 1, 1}, {4, 0, 1, 1}, {8, 0, 1, 1}, {0, 9, 1, 1}},
       {{0, 0, 9, 10}}},
  };
  for (const Case& c : cases) {
    std::vector<ShapeRect> areas;
    // At most 3 areas are kept here. The fourth one in BeyondTheMostAllMerge touches none of the
    // others, yet makes all of them collapse into the box {0, 0, 9, 10}.
    for (const ShapeRect& rect : c.added) add_damage(areas, rect, 3);
    EXPECT_EQ(areas, c.areas) << c.name;
  }
}

TEST(ShapePace, SlowsWhileAPageMovesAndKeepsItsShape) {
  using ms = std::chrono::milliseconds;
  struct Search {
    bool changed;
    // The time since the previous search, which the pace weighs against the wait it had asked for.
    int since_last_ms;
  };
  struct Case {
    const char* name;
    std::vector<Search> searches;
    int wait_ms;  // after the last of them
  };
  // Each unchanged search doubles the wait, 100 to 200 to 400, and it stops there. A search 300 ms
  // after the last, when 200 was asked, still counts as on time and doubles. One after 5000 ms
  // means that drawing had paused, so the wait returns to 100, as it does when a change is found.
  const Case cases[] = {
      {"FirstSearchIsQuick", {}, 100},
      {"UnchangedDoubles", {{false, 100}}, 200},
      {"NoSlowerThanTheSlowest", {{false, 100}, {false, 200}, {false, 400}, {false, 410}}, 400},
      {"ChangeFoundIsQuickAgain", {{false, 100}, {false, 200}, {true, 400}}, 100},
      {"LateTimerStillCountsAsDrawing", {{false, 100}, {false, 300}}, 400},
      {"FirstSearchAfterAStillSpellIsQuick", {{false, 100}, {false, 200}, {false, 5000}}, 100},
  };
  for (const Case& c : cases) {
    ShapePace pace;
    for (const Search& s : c.searches) pace.searched(s.changed, ms(s.since_last_ms));
    EXPECT_EQ(pace.wait(), ms(c.wait_ms)) << c.name;
  }
  ShapePace pace;
  pace.searched(false, ms(100));
  pace.searched(false, ms(200));
  // Two unchanged searches have raised the wait to 400 ms by now, so hurry() has something to
  // undo.
  pace.hurry();
  EXPECT_EQ(pace.wait(), ShapePace::kQuickest) << "the window changed";
}

}  // namespace
}  // namespace velumo

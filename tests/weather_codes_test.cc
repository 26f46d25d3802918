/*
 * Compares the weather code table with a list written out by hand, in both directions: a listed
 * code must have its scene, icon and words, and the unlisted codes tried must have nothing. The
 * list drives the first test and tells the second which codes to skip. A last test checks how
 * icons change at night.
 */
#include "weather/weather_codes.h"

#include <gtest/gtest.h>

#include <set>

namespace velumo::weather {
namespace {

// The codes the forecast service documents, with the scene each belongs to.
struct DocumentedCode {
  int code;
  TextView scene;
  Icon icon;
};

// Written out instead of taken from kWeatherCodes, so a slip in the table shows. Scene and icon
// are separate: 2 and 3 share a scene but not an icon.
const DocumentedCode kDocumented[] = {
    {0, "晴", Icon::sun},      {1, "晴", Icon::sun},      {2, "多云", Icon::sun_and_cloud},
    {3, "多云", Icon::cloud},  {45, "多云", Icon::fog},   {48, "多云", Icon::fog},
    {51, "雨", Icon::drizzle}, {53, "雨", Icon::drizzle}, {55, "雨", Icon::drizzle},
    {56, "雨", Icon::drizzle}, {57, "雨", Icon::drizzle}, {61, "雨", Icon::rain},
    {63, "雨", Icon::rain},    {65, "雨", Icon::rain},    {66, "雨", Icon::rain},
    {67, "雨", Icon::rain},    {71, "雪", Icon::snow},    {73, "雪", Icon::snow},
    {75, "雪", Icon::snow},    {77, "雪", Icon::snow},    {80, "雨", Icon::rain},
    {81, "雨", Icon::rain},    {82, "雨", Icon::rain},    {85, "雪", Icon::snow},
    {86, "雪", Icon::snow},    {95, "雨", Icon::thunder}, {96, "雨", Icon::thunder},
    {99, "雨", Icon::thunder},
};

const TextView kSceneWords[] = {"晴", "多云", "雨", "雪"};

TEST(WeatherCodes, EveryDocumentedCodeHasItsSceneIconAndWords) {
  std::set<Condition> conditions;
  for (const DocumentedCode& documented : kDocumented) {
    SCOPED_TRACE(documented.code);
    EXPECT_EQ(scene_word(documented.code), documented.scene);
    const WeatherCode* entry = weather_code(documented.code);
    // Ends the test on a missing entry, because the lines below read through the pointer.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->code, documented.code);
    EXPECT_EQ(entry->icon, documented.icon);
    conditions.insert(entry->condition);
    for (std::size_t language = 0; language < kLanguageCount; ++language) {
      for (TextView word : {entry->word[language], entry->short_word[language]}) {
        EXPECT_FALSE(word.empty());
        // A word may name its own scene, never another's: the page relies on it.
        for (TextView scene : kSceneWords) {
          // For code 61 the words may contain 雨, but not 晴, 多云 or 雪.
          if (scene == documented.scene) continue;
          EXPECT_EQ(word.find(scene), TextView::npos) << word;
        }
      }
    }
  }
  // A set drops duplicates, so two codes sharing a condition would make it smaller than the list.
  EXPECT_EQ(conditions.size(), std::size(kDocumented)) << "one condition per code";
  // Each listed code was found above, so equal sizes leave no room for an extra entry.
  EXPECT_EQ(kWeatherCodes.size(), std::size(kDocumented));
}

TEST(WeatherCodes, AnUndocumentedCodeHasNothing) {
  std::set<int> documented;
  for (const DocumentedCode& entry : kDocumented) documented.insert(entry.code);
  // Covers the gaps, such as 4 to 44, and a few codes beyond either end.
  for (int code = -2; code <= 101; ++code) {
    if (documented.count(code)) continue;
    EXPECT_EQ(scene_word(code), std::nullopt) << code;
    EXPECT_EQ(weather_code(code), nullptr) << code;
  }
  EXPECT_EQ(scene_word(1 << 30), std::nullopt);
}

TEST(WeatherCodes, TheSunBecomesTheMoonAtNight) {
  EXPECT_EQ(icon_of(*weather_code(0), false), Icon::moon);
  EXPECT_EQ(icon_of(*weather_code(0), true), Icon::sun);
  EXPECT_EQ(icon_of(*weather_code(2), false), Icon::moon_and_cloud);
  // Rain has no sun to replace, so its icon is the same at night.
  EXPECT_EQ(icon_of(*weather_code(61), false), Icon::rain);
}

}  // namespace
}  // namespace velumo::weather

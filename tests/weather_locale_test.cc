/*
 * Checks what is derived from a locale name, namely the language of the texts and the units of the
 * temperatures, along with the phrase table and the names used for settings and service
 * parameters. The two derivations read different parts of the same name: the language comes from
 * its start, the units from its territory. Names that fit neither fall back to English and metric.
 */
#include <gtest/gtest.h>

#include "weather/language.h"
#include "weather/units.h"

namespace velumo::weather {
namespace {

TEST(WeatherLanguage, ChineseForEveryZhLocaleEnglishForTheRest) {
  // The language part must be exactly zh in either case, ended by a separator or by the end of the
  // name. A bare prefix test would take zha_CN for Chinese.
  const std::pair<const char*, Language> cases[] = {
      {"zh_CN.UTF-8", Language::chinese},
      {"zh_TW", Language::chinese},
      {"zh", Language::chinese},
      {"zh-CN", Language::chinese},
      {"zh_HK.Big5@stroke", Language::chinese},
      {"ZH-hans-cn", Language::chinese},
      {"zh.UTF-8", Language::chinese},
      {"en_US.UTF-8", Language::english},
      {"C", Language::english},
      {"C.UTF-8", Language::english},
      {"POSIX", Language::english},
      {"", Language::english},
      {"de_DE", Language::english},
      {"zha_CN", Language::english},  // Zhuang
      {"z", Language::english},
      {"_zh", Language::english},
  };
  for (const auto& [locale, language] : cases) {
    EXPECT_EQ(language_for_locale(locale), language) << locale;
  }
  EXPECT_EQ(geocoder_language(Language::english), "en");
  EXPECT_EQ(geocoder_language(Language::chinese), "zh");
}

TEST(WeatherLanguage, EveryLanguageHasEveryTextAndTheAttributionStaysEnglish) {
  for (const Phrases& row : kPhrases) {
    SCOPED_TRACE(row.code);
    for (TextView text : {row.code, row.title, row.today, row.tomorrow, row.as_of, row.waiting,
                          row.place_not_found, row.no_place}) {
      EXPECT_FALSE(text.empty());
    }
    for (TextView day : row.weekdays) EXPECT_FALSE(day.empty());
    // fill puts its value where {} stands, so a translation without the marker would silently lose
    // the time or the place name.
    EXPECT_NE(row.as_of.find("{}"), TextView::npos);
    EXPECT_NE(row.place_not_found.find("{}"), TextView::npos);
    EXPECT_NE(row.no_place.find("--place"), TextView::npos);
    EXPECT_EQ(row.attribution, "Weather data by Open-Meteo.com");
  }
  EXPECT_EQ(fill(phrases(Language::english).as_of, "14:05"), "as of 14:05");
  EXPECT_EQ(fill(phrases(Language::chinese).as_of, "14:05"), "更新于 14:05");
  // The value itself contains the marker. It must come out unchanged, so fill may replace once but
  // not search the inserted text again.
  EXPECT_EQ(fill("Place not found: {}", "{}{}"), "Place not found: {}{}");
}

TEST(WeatherUnits, ImperialWhereTheTerritoryMeasuresSo) {
  // The territory ends before a codeset or modifier and may follow a script, as in en-Latn-US. It
  // must match as a whole part, so USA is not US, though lower case is accepted.
  const std::pair<const char*, Units> cases[] = {
      {"en_US.UTF-8", Units::imperial},
      {"en_US", Units::imperial},
      {"es-US", Units::imperial},
      {"en_LR", Units::imperial},
      {"my_MM.UTF-8", Units::imperial},
      {"en_us.utf8", Units::imperial},
      {"en-Latn-US", Units::imperial},
      {"en_US@calendar", Units::imperial},
      {"en_GB.UTF-8", Units::metric},
      {"de_DE@euro", Units::metric},
      {"zh-Hans-CN", Units::metric},
      {"C", Units::metric},
      {"POSIX", Units::metric},
      {"", Units::metric},
      {"US", Units::metric},        // a language part, not a territory
      {"en_GB.US", Units::metric},  // the codeset, not the territory
      {"sr_RS@US", Units::metric},  // the modifier
      {"en_USA", Units::metric},
  };
  for (const auto& [locale, units] : cases) EXPECT_EQ(units_for_locale(locale), units) << locale;
}

TEST(WeatherUnits, TheSettingAndTheServiceParameter) {
  EXPECT_EQ(parse_units("metric"), Units::metric);
  EXPECT_EQ(parse_units("Imperial"), Units::imperial);
  // celsius is the word sent to the service, not a setting. Case is ignored, but spaces are not
  // trimmed.
  EXPECT_EQ(parse_units("celsius"), std::nullopt);
  EXPECT_EQ(parse_units(" metric"), std::nullopt);
  EXPECT_EQ(parse_units(""), std::nullopt);
  EXPECT_EQ(units_name(Units::imperial), "imperial");
  EXPECT_EQ(temperature_unit_parameter(Units::metric), "celsius");
  EXPECT_EQ(temperature_unit_parameter(Units::imperial), "fahrenheit");
}

}  // namespace
}  // namespace velumo::weather

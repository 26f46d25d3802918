/*
 * Checks the HTML that weather_page builds from a PageState. Other code finds the scene by
 * searching the page for one of the words in kWords, so a page must hold exactly one of them, or
 * none when no condition is known. The tests build states with ready(berlin(...)) or fill one by
 * hand for the other statuses, then search the resulting text. They also cover escaping, rounding,
 * language and units.
 */
#include "weather/weather_page.h"

#include <gtest/gtest.h>

#include <array>

#include "weather/weather_codes.h"

namespace velumo::weather {
namespace {

constexpr std::array<TextView, 4> kWords{kSunny, kCloudy, kRain, kSnow};

Forecast berlin(int today, int tomorrow, int after) {
  // Today's code goes into both the current weather and the first day, so the two can't disagree.
  return {{"2026-12-30T14:15", 3.4, today, true},
          {{"2026-12-30", today, 4.1, 0.2},
           {"2026-12-31", tomorrow, 2.0, -1.3},
           {"2027-01-01", after, -0.5, -4.0}},
          "°C",
          3600,
          "Europe/Berlin"};
}

PageState ready(Forecast forecast, Language language = Language::english) {
  PageState state;
  state.language = language;
  state.place_name = "Berlin";
  state.forecast = std::move(forecast);
  state.status = PageState::Status::ready;
  return state;
}

// The scene words that stand in the page, as the scene update finds them.
std::vector<TextView> words_in(const Text& page) {
  // The result follows the order of kWords, not of the page, and lists a word once however often
  // it occurs.
  std::vector<TextView> found;
  for (TextView word : kWords)
    if (page.find(word) != Text::npos) found.push_back(word);
  return found;
}

std::size_t count(const Text& page, TextView text) {
  std::size_t n = 0;
  // Moves on by one character after each match, so overlapping matches count too.
  for (std::size_t at = page.find(text); at != Text::npos; at = page.find(text, at + 1)) ++n;
  return n;
}

// Every documented code as today's, with the other days the other kinds:
// only today's word stands in the markup, once, in each language.
TEST(WeatherPage, HoldsOnlyTodaysSceneWord) {
  for (Language language : {Language::english, Language::chinese}) {
    for (const WeatherCode& today : kWeatherCodes) {
      for (auto [tomorrow, after] : {std::pair{0, 3}, {61, 71}, {2, 95}, {86, 45}}) {
        const Text page = weather_page(ready(berlin(today.code, tomorrow, after), language));
        // words_in shows that no other day's word is present but can't see a repeat. The count
        // below does: with 61 for today and tomorrow, a word written for both days would be found
        // twice.
        EXPECT_EQ(words_in(page), std::vector<TextView>{today.scene})
            << "code " << today.code << " then " << tomorrow << ", " << after << "\n"
            << page;
        EXPECT_EQ(count(page, today.scene), 1u) << "code " << today.code;
      }
    }
  }
}

TEST(WeatherPage, HoldsNoSceneWordWithoutAKnownCondition) {
  // Code 42 gives a forecast without a known condition. The names 雪乡 and 雨城 contain the characters
  // for snow and rain, so a name must not be taken for the weather. The last state claims to be
  // ready but has no forecast, and must still yield a page.
  PageState unknown = ready(berlin(42, 61, 71));
  PageState waiting;
  waiting.place_name = "雪乡";
  PageState not_found;
  not_found.language = Language::chinese;
  not_found.status = PageState::Status::place_not_found;
  not_found.detail = "雨城";
  PageState no_place;
  no_place.status = PageState::Status::no_place;
  PageState ready_without_forecast;
  ready_without_forecast.status = PageState::Status::ready;
  for (const PageState& state : {unknown, waiting, not_found, no_place, ready_without_forecast}) {
    const Text page = weather_page(state);
    EXPECT_TRUE(words_in(page).empty()) << page;
  }
}

// A place's name from outside: escaped as text, and as a CSS string when it
// holds a scene word; it never becomes markup.
TEST(WeatherPage, EscapesOutsideText) {
  for (TextView name : {"<img src=x onerror=alert(1)>", "雪</style><img src=x onerror=alert(1)>",
                        "\"'&<b>"}) {
    PageState shown = ready(berlin(3, 3, 3));
    shown.place_name = Text(name);
    PageState not_found;
    not_found.status = PageState::Status::place_not_found;
    not_found.detail = Text(name);
    // Outside text reaches the page by two routes, as the place name and as the detail of a failed
    // search. A second </style> would mean that a name had ended the style block early.
    for (const PageState& state : {shown, not_found}) {
      const Text page = weather_page(state);
      EXPECT_EQ(page.find("<img"), Text::npos) << page;
      EXPECT_EQ(page.find("<b>"), Text::npos) << page;
      EXPECT_EQ(count(page, "</style>"), 1u) << page;
      EXPECT_EQ(page.find("<script"), Text::npos) << page;
    }
  }
  PageState shown = ready(berlin(3, 3, 3));
  shown.place_name = "<img src=x onerror=alert(1)>";
  // The checks above would also pass if the name were dropped, so this one requires its escaped
  // form to be there.
  EXPECT_NE(weather_page(shown).find("&lt;img src=x onerror=alert(1)&gt;"), Text::npos);
}

TEST(WeatherPage, ShowsPlaceTemperatureDaysTimeAndAttribution) {
  PageState state = ready(berlin(61, 3, 71));
  state.as_of = "14:05";
  const Text page = weather_page(state);
  // The brackets tie a value to the whole text of an element, so >4°< can't be met by -4°.
  // Temperatures are rounded to whole degrees, such as 3.4 to 3 and -1.3 to -1. Fri is the weekday
  // of 2027-01-01.
  for (TextView shown : {"Berlin", ">3°C<", ">4°<", ">0°<", "Tomorrow", ">2°<", ">-1°<", "Fri",
                         ">-4°<", "Light rain", "Overcast", "as of 14:05",
                         "Weather data by Open-Meteo.com"})
    EXPECT_NE(page.find(shown), Text::npos) << shown << "\n" << page;
  EXPECT_EQ(page.find("-0°"), Text::npos) << "-0.5 rounds to -1, 0.2 to 0, never -0";

  // Without a name of its own, the page names the city of the zone.
  state.place_name.reset();
  EXPECT_NE(weather_page(state).find(">Berlin<"), Text::npos);

  // The page runs nothing and fetches nothing.
  for (TextView absent : {"<script", "src=", "href=", "url("})
    EXPECT_EQ(page.find(absent), Text::npos) << absent;
}

TEST(WeatherPage, SpeaksTheLanguageAndUnitsAskedFor) {
  Forecast forecast = berlin(0, 0, 0);
  forecast.temperature_unit = "°F";
  // The page rounds the number and adds the unit from the forecast without converting: 38.1 with
  // °F is shown as 38°F.
  forecast.current.temperature = 38.1;
  const Text page = weather_page(ready(forecast, Language::chinese));
  for (TextView shown : {"lang=\"zh\"", "明天", ">38°F<", "Weather data by Open-Meteo.com"})
    EXPECT_NE(page.find(shown), Text::npos) << shown << "\n" << page;

  PageState waiting;
  waiting.language = Language::chinese;
  EXPECT_NE(weather_page(waiting).find("正在等待天气"), Text::npos);
}

}  // namespace
}  // namespace velumo::weather

// The weathers the demo goes through, one after the other, and the clock
// that turns them: the widget page and the forecast both read it, so that
// they tell the same weather at the same moment.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "demo/forecast.h"

namespace velumo::demo {

/// One weather: how the widget page shows it and what the forecast says.
/// Words are the page's Chinese words, in UTF-8.
struct DemoWeather {
  struct Day {
    const char* word;
    int code;  // WMO
    double max_celsius, min_celsius;
  };
  const char* icon;                 // the page's picture of it: "sun", "cloud", "rain" or "snow"
  const char* word;                 // today's word
  int code;                         // WMO, now and for today as a whole
  double celsius;                   // now
  double max_celsius, min_celsius;  // today
  std::array<Day, 2> next;          // tomorrow, the day after
};

/// Sunny, cloudy, rainy and snowy, in the order shown. The days after
/// today are other weathers, never one whose word would win over today's
/// (snow over rain over cloudy over sunny), so that the page's words pick
/// today's backdrop.
const std::array<DemoWeather, 4>& demo_weathers();

/// The weather on show `elapsed_ms` after the clock started, when it
/// changes every `change_ms`: an index into demo_weathers().
std::size_t demo_weather_at(std::int64_t elapsed_ms, int change_ms);

/// What the forecast says for `weather`: today and the two days after.
ForecastWeather forecast_of(const DemoWeather& weather);

}  // namespace velumo::demo

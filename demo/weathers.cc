/*
 * Holds one fixed table of weathers, turns elapsed time into a place in it, and reshapes a chosen
 * entry into the forecast's own type.
 */
#include "demo/weathers.h"

namespace velumo::demo {

const std::array<DemoWeather, 4>& demo_weathers() {
  // 晴 clear, 阴 overcast, 雾 fog, 多云 partly cloudy, 小雨 slight rain, 小雪 slight snow.
  static const std::array<DemoWeather, 4> kWeathers{{
      {"sun", "晴", 0, 23.4, 25.1, 14.6, {{{"阴", 3, 21.3, 13.2}, {"雾", 45, 20.2, 12.4}}}},
      {"cloud", "多云", 2, 19.2, 21.4, 12.8, {{{"晴", 0, 23.1, 13.0}, {"晴", 1, 22.4, 12.3}}}},
      {"rain", "小雨", 61, 15.3, 17.2, 10.9, {{{"多云", 2, 18.4, 11.2}, {"晴", 0, 21.0, 12.1}}}},
      {"snow", "小雪", 71, -2.1, 0.4, -5.3, {{{"小雨", 61, 3.8, -0.6}, {"晴", 0, 1.2, -6.4}}}},
  }};
  return kWeathers;
}

std::size_t demo_weather_at(std::int64_t elapsed_ms, int change_ms) {
  // A negative time or a period of zero or less shows the first weather, so the division below
  // never has a zero divisor.
  if (elapsed_ms < 0 || change_ms <= 0) return 0;
  // With a change every 1000 ms, 4500 ms gives 4, and 4 % 4 wraps to 0.
  return static_cast<std::size_t>(elapsed_ms / change_ms) % demo_weathers().size();
}

ForecastWeather forecast_of(const DemoWeather& weather) {
  ForecastWeather out{
      weather.code, weather.celsius, {{weather.code, weather.max_celsius, weather.min_celsius}}};
  for (const DemoWeather::Day& day : weather.next)
    out.days.push_back({day.code, day.max_celsius, day.min_celsius});
  return out;
}

}  // namespace velumo::demo

// A forecast as the page shows it: the weather now and the next days.
//
// Plain data; weather/forecast_reader.h reads it from the forecast service's
// answer and weather/forecast_cache.h keeps it between runs.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/text.h"

namespace velumo::weather {

/// The days asked for and read: today and the next two.
inline constexpr std::size_t kForecastDays = 3;

/// The weather now, from the service's 15-minutely data.
struct Current {
  Text time;           ///< the place's local "YYYY-MM-DDTHH:MM"
  double temperature;  ///< in Forecast::temperature_unit
  int weather_code;    ///< WMO, see weather/weather_codes.h
  bool is_day;
};

/// One day in the place's own time zone.
struct Day {
  Text date;         ///< "YYYY-MM-DD"
  int weather_code;  ///< the day's most severe condition
  double temperature_max;
  double temperature_min;
};

struct Forecast {
  Current current;
  std::vector<Day> days;  ///< today first; 1 to kForecastDays of them
  Text temperature_unit;  ///< as the service writes it: "°C", "°F"
  int utc_offset_seconds;
  Text timezone;  ///< the place's zone, "Europe/Berlin"
};

}  // namespace velumo::weather

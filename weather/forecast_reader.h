// Reads the forecast service's answer to the request of forecast_url().
//
// It handles: the whole body as the service sends it, and everything that
// can be wrong with one: an error object, a body cut off or followed by the
// text of a streaming error, a missing field, null, a value of the wrong
// kind, daily arrays of different lengths. Only the first kForecastDays days
// are read and checked.
// It does not handle: the HTTP status (an error object comes with one, and
// is read the same either way), or the time the answer came.
#pragma once

#include <optional>

#include "platform/text.h"
#include "weather/forecast.h"

namespace velumo::weather {

/// A forecast, or the problem with the answer.
struct ForecastRead {
  std::optional<Forecast> forecast;
  Text problem;  ///< "" when the forecast is there: "current.temperature_2m is null"
};

/// Reads `body`; never throws.
ForecastRead read_forecast(TextView body);

/// The day of the week of a "YYYY-MM-DD" date, 0 for Sunday; nothing for a
/// text that is no such date.
std::optional<int> day_of_week(TextView date);

}  // namespace velumo::weather

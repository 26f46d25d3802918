// The forecast service's side of a forecast request: the query read and
// checked as the service checks it, and the answer's body in the service's
// own form (minified JSON, its key order, units beside the values).
//
// Handles only the variables Velumo asks for (temperature_2m, weather_code,
// is_day now; weather_code, temperature_2m_max, temperature_2m_min by day)
// and one place a request. The place's clock is the caller's matter: time
// zones need the system's zone data, which this plain C++ part does not read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "demo/query.h"

namespace velumo::demo {

/// One day of a forecast in °C; an empty value is one the model lacks (null).
struct ForecastDay {
  std::optional<int> code;
  std::optional<double> max_celsius;
  std::optional<double> min_celsius;
};

/// The weather a forecast tells: now, and day by day from today.
struct ForecastWeather {
  std::optional<int> code;
  std::optional<double> celsius;
  /// From today on; repeated in turn when more days are asked for.
  std::vector<ForecastDay> days;
};

/// What a forecast request asks for.
struct ForecastQuery {
  double latitude = 0;
  double longitude = 0;
  std::vector<std::string> current;  // variable names in the order asked
  std::vector<std::string> daily;    // likewise
  int days = 7;
  bool fahrenheit = false;
  std::string timezone = "GMT";  // as asked: "auto" or a zone's name
};

/// A query read, or the service's reason for refusing it.
struct ForecastParse {
  std::optional<ForecastQuery> query;
  std::string reason;  // "" when read
};

/// Reads and checks a forecast request's query; the zone's name is left for
/// the caller to check.
ForecastParse parse_forecast_query(const Query& query);

/// The place's clock when the answer is made.
struct PlaceTime {
  std::string timezone = "GMT";
  std::string abbreviation = "GMT";
  int utc_offset_seconds = 0;
  // The local date and time now.
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
};

/// The body of the answer to `query`: the grid cell's position, the
/// current values at the last quarter hour, and `query.days` days from the
/// place's today.
std::string forecast_body(const ForecastQuery& query, const ForecastWeather& weather,
                          const PlaceTime& time, double elevation);

/// The body of the service's refusal: {"error":true,"reason":`reason`}.
std::string service_error(const std::string& reason);

/// `value` as the service writes a number in its reasons: "91.0", "-0.5".
std::string number_text(double value);

}  // namespace velumo::demo

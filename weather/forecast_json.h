// A forecast in the forecast service's JSON form, both ways: the reader and
// the cache share it.
//
// It handles: the parsed document. It does not handle: the text; see
// read_forecast() and weather/forecast_cache.h.
#pragma once

#include "weather/forecast_reader.h"
#include "weather/json_fields.h"

namespace velumo::weather {

/// The forecast of a parsed answer, or the problem with it.
ForecastRead forecast_of(const Json& answer);

/// The fields of an answer that forecast_of() reads back as `forecast`.
Json answer_of(const Forecast& forecast);

}  // namespace velumo::weather

// The addresses of the requests to the forecast service and its geocoder.
//
// It handles: the paths and parameters as the services document them, the
// numbers written the same in every locale, a name percent-encoded.
// It does not handle: sending them, or the services' base addresses, which
// are settings ("https://api.open-meteo.com", a commercial or a self-hosted
// one); a base given with a slash at its end loses it.
#pragma once

#include "platform/text.h"
#include "weather/language.h"
#include "weather/place.h"
#include "weather/units.h"

namespace velumo::weather {

/// The default base addresses.
inline constexpr TextView kForecastBase = "https://api.open-meteo.com";
inline constexpr TextView kGeocoderBase = "https://geocoding-api.open-meteo.com";

/// base + "/v1/forecast?latitude=52.52&longitude=13.41&current=...": the
/// weather now and of kForecastDays days in the place's own time zone, the
/// coordinates to 4 decimals (about 11 m).
Text forecast_url(TextView base, Coordinates place, Units units);

/// base + "/v1/search?name=...&count=1&language=en&format=json": the one
/// place that best matches `name` (UTF-8), named in `language`.
Text geocoder_url(TextView base, TextView name, Language language);

/// `text` with every byte but A-Z a-z 0-9 - . _ ~ written as %XX.
Text percent_encoded(TextView text);

}  // namespace velumo::weather

// The last good forecast, kept in the user's cache folder so that the page
// has weather to show at start before the service answers.
//
// It handles: the file's text (JSON with a version), reading it back with
// every field checked, and the clock time "as of" which it was fetched.
// It does not handle: where the cache folder is, reading or writing the
// file (the adapter does), or whether the forecast is still fresh enough to
// show without "as of" (the caller knows the time now).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"
#include "weather/forecast.h"
#include "weather/place.h"
#include "weather/units.h"

namespace velumo::weather {

/// The file's name in the program's cache folder.
inline constexpr TextView kCacheFileName = "forecast.json";

/// A forecast with what it was asked for and when.
struct CachedForecast {
  Text place_name;  ///< as the page shows it; "" for coordinates chosen
  Coordinates coordinates;
  Units units;
  Forecast forecast;
  std::int64_t fetched_at_unix;  ///< seconds since 1970-01-01 UTC
};

/// The file's text. Text that is not UTF-8 is kept with U+FFFD in its place.
Text write_cache(const CachedForecast& cached);

/// The forecast of a file write_cache() wrote; nothing for any other text:
/// another version, a truncated file, garbage. Never throws.
std::optional<CachedForecast> read_cache(TextView text);

/// "HH:MM" of a moment at a UTC offset: "14:05".
Text local_clock_time(std::int64_t unix_seconds, int utc_offset_seconds);

}  // namespace velumo::weather

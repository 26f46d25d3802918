/*
 * Converts a cached forecast to JSON text and back, and turns a moment into a clock time. The
 * forecast member has the form of the service's answer: write_cache() makes it with answer_of()
 * and read() hands it to forecast_of(), so a stored forecast passes the same checks as a fresh
 * one. The place, units and fetch time sit beside it and are checked here.
 */
#include "weather/forecast_cache.h"

#include "weather/forecast_json.h"

namespace velumo::weather {
namespace {

// The file's version: a file of another is not read.
constexpr int kVersion = 1;
constexpr std::int64_t kMostSeconds = std::int64_t{1} << 53;
constexpr std::int64_t kSecondsPerDay = 24 * 3600;

std::optional<CachedForecast> read(const Json& document) {
  if (document.is_discarded()) return std::nullopt;
  JsonFields fields;
  const Field root = JsonFields::root(document);
  // A missing or mistyped version gives an empty optional, which also compares unequal to
  // kVersion.
  if (fields.integer(fields.member(root, "version"), kVersion, kVersion) != kVersion) {
    return std::nullopt;
  }
  const auto name = fields.string(fields.member(root, "place_name"));
  const auto latitude = fields.number(fields.member(root, "latitude"));
  const auto longitude = fields.number(fields.member(root, "longitude"));
  const auto units_text = fields.string(fields.member(root, "units"));
  const auto fetched_at =
      fields.integer(fields.member(root, "fetched_at"), -kMostSeconds, kMostSeconds);
  const Field forecast_field = fields.member(root, "forecast");
  // member() records no failure for an absent key, so the forecast's pointer is tested as well.
  // Past this line the optionals read above hold values and may be dereferenced.
  if (fields.failed() || forecast_field.value == nullptr) return std::nullopt;
  ForecastRead forecast = forecast_of(*forecast_field.value);
  if (!forecast.forecast) return std::nullopt;
  const std::optional<Units> units = parse_units(*units_text);
  if (!units || *latitude < -90 || *latitude > 90 || *longitude < -180 || *longitude > 180) {
    return std::nullopt;
  }
  return CachedForecast{
      *name, {*latitude, *longitude}, *units, std::move(*forecast.forecast), *fetched_at};
}

}  // namespace

Text write_cache(const CachedForecast& cached) {
  const Json document = {
      {"version", kVersion},
      {"place_name", cached.place_name},
      {"latitude", cached.coordinates.latitude},
      {"longitude", cached.coordinates.longitude},
      {"units", units_name(cached.units)},
      {"fetched_at", cached.fetched_at_unix},
      {"forecast", answer_of(cached.forecast)},
  };
  // With the default error handler, dump() would throw on text that is not UTF-8.
  return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<CachedForecast> read_cache(TextView text) {
  try {
    return read(parse_json(text));
  } catch (...) {  // out of memory
    return std::nullopt;
  }
}

// Adding a day lifts a negative remainder: -60 seconds at offset 3600 gives 86340 + 3600 = 89940,
// reduced to 3540, which is "00:59".
Text local_clock_time(std::int64_t unix_seconds, int utc_offset_seconds) {
  // Each part is reduced first, so that nothing overflows.
  const std::int64_t of_day =
      ((unix_seconds % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay +
       (utc_offset_seconds % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay) %
      kSecondsPerDay;
  const auto two_digits = [](std::int64_t n) {
    return Text{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  };
  return two_digits(of_day / 3600) + ":" + two_digits(of_day % 3600 / 60);
}

}  // namespace velumo::weather

// The forecast service's answer as it came: read into a forecast, whose
// days and figures the page shows, and the cache made of it read back the
// same.
#include "fuzz/fuzz_input.h"
#include "weather/forecast_cache.h"
#include "weather/forecast_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velumo;
  using namespace velumo::weather;
  const ForecastRead read = read_forecast(fuzz::text(data, size));
  fuzz::expect(read.forecast.has_value() == read.problem.empty(),
               "a forecast, or a problem that says why not");
  if (!read.forecast) return 0;
  const Forecast& forecast = *read.forecast;
  fuzz::expect(!forecast.days.empty() && forecast.days.size() <= kForecastDays,
               "a forecast has its days");
  for (const Day& day : forecast.days) day_of_week(day.date);

  CachedForecast cached{"Berlin", {52.52, 13.41}, Units::metric, forecast, 1798672500};
  const Text written = write_cache(cached);
  const std::optional<CachedForecast> again = read_cache(written);
  fuzz::expect(again.has_value(), "the cache of a forecast is read back");
  fuzz::expect(write_cache(*again) == written, "the cache of a forecast is read back the same");
  return 0;
}

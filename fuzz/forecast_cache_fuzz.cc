// The forecast cache file as it lies on disk, whoever wrote it last: read,
// or refused, and what is read is written back the same.
#include "fuzz/fuzz_input.h"
#include "weather/forecast_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velumo;
  using namespace velumo::weather;
  const std::optional<CachedForecast> cached = read_cache(fuzz::text(data, size));
  if (!cached) return 0;
  fuzz::expect(!cached->forecast.days.empty(), "a cached forecast has its days");
  const Text written = write_cache(*cached);
  const std::optional<CachedForecast> again = read_cache(written);
  fuzz::expect(again.has_value(), "a cache that was read is read again once written");
  fuzz::expect(write_cache(*again) == written, "a cache is written back the same");
  local_clock_time(cached->fetched_at_unix, cached->forecast.utc_offset_seconds);
  return 0;
}

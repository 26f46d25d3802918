// The geocoder's answer as it came: a place, none found, or a problem.
#include "fuzz/fuzz_input.h"
#include "weather/geocoder_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velumo::weather;
  const GeocoderRead read = read_geocoder(velumo::fuzz::text(data, size));
  const int outcomes = read.place.has_value() + read.not_found + !read.problem.empty();
  velumo::fuzz::expect(outcomes == 1, "a place, none found, or a problem: one of them");
  if (read.place)
    velumo::fuzz::expect(!read.place->name.empty(), "a place has a name");
  return 0;
}

// Reads the geocoder's answer to the request of geocoder_url().
//
// It handles: the first result, an answer without results, the service's
// error object, and a body that is no answer (not JSON as a whole, fields of
// the wrong kind).
// It does not handle: choosing among several results (only one is asked
// for) or the HTTP status.
#pragma once

#include <optional>

#include "platform/text.h"
#include "weather/place.h"

namespace velumo::weather {

/// A place as the geocoder names it; a name part it leaves out is "".
struct FoundPlace {
  Text name;
  Text admin1;        ///< the region: "Berlin", "Île-de-France"
  Text country;       ///< in the language asked for
  Text country_code;  ///< ISO 3166-1 alpha-2: "DE"
  Coordinates coordinates;
  Text timezone;  ///< "Europe/Berlin"
};

/// The place, nothing found, or the problem with the answer.
struct GeocoderRead {
  std::optional<FoundPlace> place;
  bool not_found = false;
  Text problem;  ///< "" unless the answer is bad
};

/// Reads `body`; never throws.
GeocoderRead read_geocoder(TextView body);

}  // namespace velumo::weather

// The geocoder's side of a place search: a small table of cities with their
// names in English and Chinese, searched as the service searches (two
// characters match a name exactly, three or more its beginning, "Paris,
// France" narrows by country or region) and answered in the service's form.
//
// Knows only the table's places and the languages "en" and "zh" (any other
// language gets the English names); answers only format=json.
#pragma once

#include <span>

#include "demo/query.h"

namespace velumo::demo {

/// One place, with its GeoNames data.
struct Place {
  long id;
  const char* name;
  const char* name_zh;
  double latitude, longitude, elevation;
  const char* feature_code;
  const char* country_code;
  const char* timezone;
  long population;
  const char* country;
  const char* country_zh;
  const char* admin1;
  const char* admin1_zh;
};

/// The table.
std::span<const Place> demo_places();

/// The table's place nearest to (`latitude`, `longitude`) within `km`, or
/// nullptr.
const Place* place_near(double latitude, double longitude, double km = 300);

/// The answer to GET /v1/search with `query`.
ServiceAnswer geocoding_answer(const Query& query);

}  // namespace velumo::demo

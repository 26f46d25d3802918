#include "weather/geocoder_reader.h"

#include "platform/rules/translate.h"
#include "weather/json_fields.h"

namespace velumo::weather {
namespace {

// A text member the geocoder leaves out when it is empty.
Text optional_text(JsonFields& fields, const Field& result, TextView key) {
  const Field field = fields.member(result, key);
  if (field.value == nullptr) return {};
  return fields.string(field).value_or("");
}

GeocoderRead read(const Json& document) {
  if (document.is_discarded()) {
    return {std::nullopt, false, tr("the answer is not JSON as a whole")};
  }
  if (auto error = service_error(document)) return {std::nullopt, false, *error};
  JsonFields fields;
  const Field results = fields.member(JsonFields::root(document), "results");
  if (!fields.failed() && results.value == nullptr) return {std::nullopt, true, ""};
  if (fields.size(results) == 0) {
    if (fields.failed()) return {std::nullopt, false, fields.problem()};
    return {std::nullopt, true, ""};
  }
  const Field result = fields.element(results, 0);
  const auto name = fields.string(fields.member(result, "name"));
  const auto latitude = fields.number(fields.member(result, "latitude"));
  const auto longitude = fields.number(fields.member(result, "longitude"));
  FoundPlace place{name.value_or(""),
                   optional_text(fields, result, "admin1"),
                   optional_text(fields, result, "country"),
                   optional_text(fields, result, "country_code"),
                   {latitude.value_or(0), longitude.value_or(0)},
                   optional_text(fields, result, "timezone")};
  // The geocoder leaves empty fields out; an empty name would show as no
  // place at all, and in the cache it would read as coordinates chosen.
  // TRANSLATORS: {0} is the path of a field in the geocoder's answer, as in "results[0].name".
  if (!fields.failed() && place.name.empty())
    fields.fail(velumo::fill(tr("{0} is empty"), {results.path + "[0].name"}));
  if (!fields.failed() &&
      (place.coordinates.latitude < -90 || place.coordinates.latitude > 90 ||
       place.coordinates.longitude < -180 || place.coordinates.longitude > 180)) {
    // TRANSLATORS: {0} is the path of a field in the geocoder's answer, as in "results[0]".
    fields.fail(
        velumo::fill(tr("{0} lies outside the earth's coordinates"), {results.path + "[0]"}));
  }
  if (fields.failed()) return {std::nullopt, false, fields.problem()};
  return {std::move(place), false, ""};
}

}  // namespace

GeocoderRead read_geocoder(TextView body) {
  try {
    return read(parse_json(body));
  } catch (...) {  // out of memory
    return {std::nullopt, false, tr("the answer could not be read")};
  }
}

}  // namespace velumo::weather

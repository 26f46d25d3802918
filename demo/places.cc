/*
 * Answers geocoding requests from a small built-in table of places, and finds the table's place
 * nearest to a position. geocoding_answer() checks the parameters, search() filters the table by
 * name, area and country code and sorts by population, and result() turns each place kept into
 * JSON. Matching works on UTF-8 bytes with only ASCII letters folded. Results are pointers into
 * the constant table, so they stay valid as long as the program runs.
 */
#include "demo/places.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "demo/forecast.h"

namespace velumo::demo {
namespace {

using Json = nlohmann::ordered_json;

// Rows are filled by position, so their values must follow the order of Place's fields. Place
// order here matters only between equal populations or distances.
constexpr Place kPlaces[] = {
    {2950159, "Berlin", "柏林", 52.52437, 13.41053, 74, "PPLC", "DE", "Europe/Berlin", 3426354,
     "Germany", "德国", "Land Berlin", "柏林"},
    {5128581, "New York", "纽约", 40.71427, -74.00597, 10, "PPL", "US", "America/New_York", 8804190,
     "United States", "美国", "New York", "纽约州"},
    {2643743, "London", "伦敦", 51.50853, -0.12574, 25, "PPLC", "GB", "Europe/London", 8961989,
     "United Kingdom", "英国", "England", "英格兰"},
    {2988507, "Paris", "巴黎", 48.85341, 2.3488, 42, "PPLC", "FR", "Europe/Paris", 2138551,
     "France", "法国", "Île-de-France", "法兰西岛"},
    {1850147, "Tokyo", "东京", 35.6895, 139.69171, 44, "PPLC", "JP", "Asia/Tokyo", 9733276, "Japan",
     "日本", "Tokyo", "东京都"},
    {1796236, "Shanghai", "上海", 31.22222, 121.45806, 12, "PPLA", "CN", "Asia/Shanghai", 24874500,
     "China", "中国", "Shanghai", "上海"},
    {1816670, "Beijing", "北京", 39.9075, 116.39723, 49, "PPLC", "CN", "Asia/Shanghai", 18960744,
     "China", "中国", "Beijing", "北京"},
    {2661552, "Bern", "伯尔尼", 46.94809, 7.44744, 542, "PPLC", "CH", "Europe/Zurich", 121631,
     "Switzerland", "瑞士", "Bern", "伯尔尼州"},
};

constexpr int kMaxCount = 100;
constexpr double kFoundMs = 0.5;
constexpr double kNothingMs = 0.1;
constexpr double kEarthKm = 6371;

// Folds ASCII only and leaves the bytes of other characters alone, independent of the locale. So
// "BERLIN" finds Berlin, but "île" does not match "Île-de-France".
char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_folded(std::string_view text, std::string_view start) {
  // std::equal reads as many characters of `text` as `start` has, so a longer `start` must be
  // turned away first.
  if (start.size() > text.size()) return false;
  return std::equal(start.begin(), start.end(), text.begin(),
                    [](char a, char b) { return folded(a) == folded(b); });
}

bool equal_folded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && starts_with_folded(a, b);
}

// Counts the bytes that are not UTF-8 continuation bytes: "柏林" is 6 bytes but 2 characters.
std::size_t characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string_view trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// Two characters match a name exactly, three or more its beginning.
bool name_matches(const Place& place, std::string_view name) {
  // "Be" finds nothing, "北京" finds Beijing, and "Ber" finds both Berlin and Bern. A single
  // character would count as a beginning here; search() refuses it beforehand.
  const bool exact = characters(name) == 2;
  for (std::string_view each : {place.name, place.name_zh}) {
    if (exact ? equal_folded(each, name) : starts_with_folded(each, name)) return true;
  }
  return false;
}

// What follows the comma of "Paris, France": the beginning of the place's
// country or region, or its country code.
bool area_matches(const Place& place, std::string_view area) {
  if (area.empty()) return true;
  for (std::string_view each : {place.country, place.country_zh, place.admin1, place.admin1_zh}) {
    if (starts_with_folded(each, area)) return true;
  }
  return equal_folded(place.country_code, area);
}

std::vector<const Place*> search(std::string_view text, std::string_view country_code) {
  const std::size_t comma = text.find(',');
  // Only the first comma divides the text; without one, substr(0, npos) takes it all. The views
  // point into the caller's string, but the places returned don't, so that string may go once the
  // search is done.
  const std::string_view name = trimmed(text.substr(0, comma));
  const std::string_view area =
      comma == std::string_view::npos ? std::string_view() : trimmed(text.substr(comma + 1));
  std::vector<const Place*> found;
  if (characters(name) < 2) return found;
  for (const Place& place : kPlaces) {
    if (name_matches(place, name) && area_matches(place, area) &&
        (country_code.empty() || equal_folded(place.country_code, country_code)))
      found.push_back(&place);
  }
  // The largest place comes first, so "Ber" lists Berlin before Bern and a `count` of 1 keeps
  // Berlin.
  std::stable_sort(found.begin(), found.end(),
                   [](const Place* a, const Place* b) { return a->population > b->population; });
  return found;
}

// A result in the service's key order; empty fields are left out.
Json result(const Place& place, bool chinese) {
  Json out = {{"id", place.id},
              {"name", chinese ? place.name_zh : place.name},
              {"latitude", place.latitude},
              {"longitude", place.longitude},
              {"elevation", place.elevation},
              {"feature_code", place.feature_code},
              {"country_code", place.country_code},
              {"timezone", place.timezone}};
  if (place.population > 0) out["population"] = place.population;
  const char* country = chinese ? place.country_zh : place.country;
  const char* admin1 = chinese ? place.admin1_zh : place.admin1;
  if (*country) out["country"] = country;
  if (*admin1) out["admin1"] = admin1;
  return out;
}

// The fallback stands in only for a missing key. A key given with an empty value yields that empty
// value, so an empty `count` is refused rather than read as 10.
std::string value_of(const Query& query, const char* key, const char* otherwise = "") {
  auto found = query.find(key);
  return found == query.end() ? otherwise : found->second;
}

}  // namespace

std::span<const Place> demo_places() { return kPlaces; }

const Place* place_near(double latitude, double longitude, double km) {
  const Place* nearest = nullptr;
  // Starting from the limit makes one comparison do both jobs: a place farther than `km` never
  // counts, and one exactly at `km` does. If none is near enough the result stays null.
  double best = km;
  constexpr double kRadians = 3.141592653589793 / 180;
  for (const Place& place : kPlaces) {
    // Distance on a sphere, by the haversine formula.
    const double dlat = (place.latitude - latitude) * kRadians;
    // The difference needs no wrapping at the 180th meridian, as the squared sine of its half
    // repeats every 360 degrees: 179 and -179 give the same as 2 degrees apart.
    const double dlon = (place.longitude - longitude) * kRadians;
    const double h = std::pow(std::sin(dlat / 2), 2) + std::cos(latitude * kRadians) *
                                                           std::cos(place.latitude * kRadians) *
                                                           std::pow(std::sin(dlon / 2), 2);
    // Rounding can lift h just above 1 for opposite points, where asin would return NaN.
    const double distance = 2 * kEarthKm * std::asin(std::sqrt(std::min(1.0, h)));
    if (distance <= best) best = distance, nearest = &place;
  }
  return nearest;
}

ServiceAnswer geocoding_answer(const Query& query) {
  const std::string count_text = value_of(query, "count", "10");
  int count = 0;
  auto [end, error] =
      std::from_chars(count_text.data(), count_text.data() + count_text.size(), count);
  if (error != std::errc() || end != count_text.data() + count_text.size() || count < 1 ||
      count > kMaxCount) {
    return {400, service_error("Parameter count must be between 1 and " +
                               std::to_string(kMaxCount) + ".")};
  }
  if (const std::string format = value_of(query, "format", "json"); format != "json") {
    return {400, service_error("Cannot initialize Format from invalid String value " + format +
                               " for key format")};
  }
  // Only the exact value "zh" selects Chinese names; any other language is answered in English,
  // not refused.
  const bool chinese = value_of(query, "language", "en") == "zh";
  const std::vector<const Place*> found =
      search(value_of(query, "name"), value_of(query, "countryCode"));
  Json body = Json::object();
  // With nothing found the `results` key is left out altogether instead of being an empty list,
  // and the status is still 200. A missing or too short name ends up here as well.
  if (!found.empty()) {
    body["results"] = Json::array();
    for (std::size_t i = 0; i < found.size() && i < static_cast<std::size_t>(count); ++i)
      body["results"].push_back(result(*found[i], chinese));
  }
  body["generationtime_ms"] = found.empty() ? kNothingMs : kFoundMs;
  return {200, body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

}  // namespace velumo::demo

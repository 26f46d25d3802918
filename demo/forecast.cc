/*
 * Turns a forecast request's parameters into a checked ForecastQuery, and that query plus a
 * weather and a local clock into the JSON answer. Parsing comes first: the variable tables decide
 * which names are accepted, and the body's builders later look up units in the same tables without
 * checking again. Refusals travel as plain text, an empty reason meaning success, and
 * service_error() wraps them for sending. The clock is passed in, so the same input gives the same
 * body.
 */
#include "demo/forecast.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

namespace velumo::demo {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxDays = 16;
constexpr int kIntervalSeconds = 900;  // current values are the model's quarter hours
constexpr double kGridSteps = 20;      // grid cells a degree
// A fixed figure, not a measurement, which keeps answers repeatable.
constexpr double kGenerationMs = 0.091;

// The variables the service knows, with the unit each one's values carry;
// a temperature's unit is the one asked for.
struct Variable {
  const char* name;
  const char* unit;  // nullptr: a temperature
};
constexpr std::array kCurrent{Variable{"temperature_2m", nullptr},
                              Variable{"weather_code", "wmo code"}, Variable{"is_day", ""}};
constexpr std::array kDaily{Variable{"weather_code", "wmo code"},
                            Variable{"temperature_2m_max", nullptr},
                            Variable{"temperature_2m_min", nullptr}};

template <std::size_t N>
const Variable* find(const std::array<Variable, N>& known, std::string_view name) {
  for (const Variable& each : known) {
    if (name == each.name) return &each;
  }
  return nullptr;
}

std::string invalid(std::string_view type, std::string_view value, std::string_view key) {
  return "Cannot initialize " + std::string(type) + " from invalid String value " +
         std::string(value) + " for key " + std::string(key);
}

// The whole text must be a finite number. from_chars takes no leading space or plus sign, a rest
// such as the x of "52.5x" is refused, and "inf" and "nan", which from_chars does read, fail the
// last test.
std::optional<double> read_number(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<int> read_int(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A comma-separated list of variable names, each of which `known` must hold.
template <std::size_t N>
std::string read_variables(const std::array<Variable, N>& known, const std::string& text,
                           const char* key, std::vector<std::string>& out) {
  std::size_t start = 0;
  // Empty names between commas, or an empty list, ask for nothing and are no error. After the last
  // name `start` becomes size + 1, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string name = text.substr(start, end - start);
    if (!name.empty()) {
      if (!find(known, name)) return invalid("ForecastVariable", name, key);
      out.push_back(name);
    }
    start = end + 1;
  }
  return "";
}

// Reads the place; "" or the reason it is refused.
std::string read_place(const Query& query, ForecastQuery& out) {
  auto latitude = query.find("latitude");
  auto longitude = query.find("longitude");
  if (latitude == query.end() || longitude == query.end())
    return "Parameter 'latitude' and 'longitude' must have the same number of elements";
  const std::optional<double> lat = read_number(latitude->second);
  if (!lat) return invalid("Float", latitude->second, "latitude");
  const std::optional<double> lon = read_number(longitude->second);
  if (!lon) return invalid("Float", longitude->second, "longitude");
  // Both ends of the range are allowed. A NaN would slip through these comparisons, but
  // read_number() has already refused it.
  if (*lat < -90 || *lat > 90)
    return "Latitude must be in range of -90 to 90\u00b0. Given: " + number_text(*lat) + ".";
  if (*lon < -180 || *lon > 180)
    return "Longitude must be in range of -180 to 180\u00b0. Given: " + number_text(*lon) + ".";
  out.latitude = *lat;
  out.longitude = *lon;
  return "";
}

// An option left out keeps ForecastQuery's default, and so does an empty timezone; an empty day
// count or unit is refused. 0 days is allowed and leads to empty daily lists.
std::string read_options(const Query& query, ForecastQuery& out) {
  if (auto days = query.find("forecast_days"); days != query.end()) {
    const std::optional<int> value = read_int(days->second);
    if (!value) return invalid("Int", days->second, "forecast_days");
    if (*value < 0 || *value > kMaxDays) {
      return "Forecast days is invalid. Allowed range 0 to " + std::to_string(kMaxDays) +
             ". Given " + std::to_string(*value) + ".";
    }
    out.days = *value;
  }
  if (auto unit = query.find("temperature_unit"); unit != query.end()) {
    if (unit->second != "celsius" && unit->second != "fahrenheit")
      return invalid("TemperatureUnit", unit->second, "temperature_unit");
    out.fahrenheit = unit->second == "fahrenheit";
  }
  if (auto zone = query.find("timezone"); zone != query.end() && !zone->second.empty())
    out.timezone = zone->second;
  return "";
}

double one_decimal(double value) { return std::round(value * 10) / 10; }

Json temperature(const std::optional<double>& celsius, bool fahrenheit) {
  if (!celsius) return nullptr;
  // Converts before rounding, as rounding twice could shift the result: 21.36 °C is 70.448 °F and
  // gives 70.4, whereas 21.4 °C would give 70.5.
  return one_decimal(fahrenheit ? *celsius * 9 / 5 + 32 : *celsius);
}

Json code(const std::optional<int>& value) { return value ? Json(*value) : Json(nullptr); }

template <std::size_t N>
Json units(const std::array<Variable, N>& known, const std::vector<std::string>& names,
           bool with_interval, bool fahrenheit) {
  Json out = {{"time", "iso8601"}};
  if (with_interval) out["interval"] = "seconds";
  for (const std::string& name : names) {
    // The result of find() is used unchecked, so `names` must have passed read_variables() with
    // the same table. A ForecastQuery filled in by hand has to keep to those names too.
    const char* unit = find(known, name)->unit;
    out[name] = unit ? unit : (fahrenheit ? "\u00b0F" : "\u00b0C");
  }
  return out;
}

std::string date_text(std::chrono::year_month_day date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

Json current_values(const ForecastQuery& query, const ForecastWeather& weather,
                    const PlaceTime& time) {
  const std::chrono::year_month_day today{std::chrono::year(time.year),
                                          std::chrono::month(static_cast<unsigned>(time.month)),
                                          std::chrono::day(static_cast<unsigned>(time.day))};
  char clock[32];
  // Integer division steps back to the last quarter hour: minute 52 gives 52 / 15 = 3, then 45.
  std::snprintf(clock, sizeof clock, "%02d:%02d", time.hour, time.minute / 15 * 15);
  Json out = {{"time", date_text(today) + "T" + clock}, {"interval", kIntervalSeconds}};
  for (const std::string& name : query.current) {
    if (name == "temperature_2m") out[name] = temperature(weather.celsius, query.fahrenheit);
    if (name == "weather_code") out[name] = code(weather.code);
    // Day runs from 6:00 up to, but not including, 18:00 on the place's clock, whatever the season
    // or latitude.
    if (name == "is_day") out[name] = time.hour >= 6 && time.hour < 18 ? 1 : 0;
  }
  return out;
}

Json daily_values(const ForecastQuery& query, const ForecastWeather& weather,
                  const PlaceTime& time) {
  using namespace std::chrono;
  // Counting in sys_days lets added days roll over months and years: a day after 31 January is 1
  // February.
  const sys_days today = year_month_day{year(time.year), month(static_cast<unsigned>(time.month)),
                                        day(static_cast<unsigned>(time.day))};
  Json out = {{"time", Json::array()}};
  // The lists are made before the loop, so a variable asked for appears even with 0 days. Entry i
  // of each list belongs to entry i of `time`.
  for (const std::string& name : query.daily) out[name] = Json::array();
  for (int i = 0; i < query.days; ++i) {
    out["time"].push_back(date_text(year_month_day(today + days(i))));
    const ForecastDay none;
    // The stored days repeat: with three of them, day 4 takes entry 4 % 3 = 1. With none stored,
    // the check avoids a remainder by zero and the values come out as null.
    const ForecastDay& day = weather.days.empty()
                                 ? none
                                 : weather.days[static_cast<std::size_t>(i) % weather.days.size()];
    for (const std::string& name : query.daily) {
      if (name == "weather_code") out[name].push_back(code(day.code));
      if (name == "temperature_2m_max")
        out[name].push_back(temperature(day.max_celsius, query.fahrenheit));
      if (name == "temperature_2m_min")
        out[name].push_back(temperature(day.min_celsius, query.fahrenheit));
    }
  }
  return out;
}

std::string dump(const Json& json) {
  // Reasons echo text from the request, which may not be valid UTF-8. `replace` then writes a
  // substitute character where the default handler would throw.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// The first failure wins, since each later step runs only while `reason` is empty. What `out`
// gathered before a refusal is dropped, so the caller gets either a whole query or a reason.
ForecastParse parse_forecast_query(const Query& query) {
  ForecastQuery out;
  std::string reason = read_place(query, out);
  if (reason.empty()) reason = read_options(query, out);
  if (auto current = query.find("current"); reason.empty() && current != query.end())
    reason = read_variables(kCurrent, current->second, "current", out.current);
  if (auto daily = query.find("daily"); reason.empty() && daily != query.end())
    reason = read_variables(kDaily, daily->second, "daily", out.daily);
  if (!reason.empty()) return {std::nullopt, reason};
  return {out, ""};
}

std::string forecast_body(const ForecastQuery& query, const ForecastWeather& weather,
                          const PlaceTime& time, double elevation) {
  // The position snaps to twentieths of a degree: 52.52437 * 20 = 1050.49 rounds to 1050 and gives
  // 52.5. ordered_json keeps keys as they are added, so the order here is the order sent. The zone
  // fields come from `time`, not from the name in the query.
  Json body = {{"latitude", std::round(query.latitude * kGridSteps) / kGridSteps},
               {"longitude", std::round(query.longitude * kGridSteps) / kGridSteps},
               {"generationtime_ms", kGenerationMs},
               {"utc_offset_seconds", time.utc_offset_seconds},
               {"timezone", time.timezone},
               {"timezone_abbreviation", time.abbreviation},
               {"elevation", one_decimal(elevation)}};
  if (!query.current.empty()) {
    body["current_units"] = units(kCurrent, query.current, true, query.fahrenheit);
    body["current"] = current_values(query, weather, time);
  }
  if (!query.daily.empty()) {
    body["daily_units"] = units(kDaily, query.daily, false, query.fahrenheit);
    body["daily"] = daily_values(query, weather, time);
  }
  return dump(body);
}

std::string service_error(const std::string& reason) {
  return dump(Json{{"error", true}, {"reason", reason}});
}

std::string number_text(double value) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  std::string out(text, error == std::errc() ? end : text);
  // to_chars writes a whole number without a point, so "91" needs the ".0". A point, an exponent's
  // e or the n of inf and nan tells that nothing is to be added.
  if (out.find_first_of(".en") == std::string::npos) out += ".0";
  return out;
}

}  // namespace velumo::demo

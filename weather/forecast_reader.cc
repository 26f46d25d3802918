/*
 * Reads the service's JSON answer into a Forecast and writes a Forecast back in the same form.
 * read_forecast() parses the body and passes it to forecast_of(), which sends one JsonFields
 * through read_current() and read_days(). That object keeps the first problem and makes later
 * reads return nothing, so the code reads on and tests failed() before it uses the values.
 * day_of_week() also serves as the check of each date read.
 */
#include "weather/forecast_reader.h"

#include <climits>

#include "platform/rules/translate.h"
#include "weather/forecast_json.h"

namespace velumo::weather {
namespace {

// One day either way, in seconds; the bound also lets the offset be cast to int without loss.
constexpr std::int64_t kMostOffset = 24 * 3600;

struct DailyArrays {
  Field time, weather_code, temperature_max, temperature_min;
};

std::optional<Current> read_current(JsonFields& fields, const Field& root) {
  const Field current = fields.member(root, "current");
  const auto time = fields.string(fields.member(current, "time"));
  const auto temperature = fields.number(fields.member(current, "temperature_2m"));
  const auto code = fields.integer(fields.member(current, "weather_code"), INT_MIN, INT_MAX);
  const auto is_day = fields.integer(fields.member(current, "is_day"), 0, 1);
  // If "current" itself is absent, the first read below it has already recorded that; without a
  // failure all four optionals hold values.
  if (fields.failed()) return std::nullopt;
  return Current{*time, *temperature, static_cast<int>(*code), *is_day == 1};
}

std::vector<Day> read_days(JsonFields& fields, const Field& root) {
  const Field daily = fields.member(root, "daily");
  const DailyArrays arrays{fields.member(daily, "time"), fields.member(daily, "weather_code"),
                           fields.member(daily, "temperature_2m_max"),
                           fields.member(daily, "temperature_2m_min")};
  // size() returns 0 for a failed read as well as for an empty array, so a count of 0 means "no
  // days" only while failed() is false.
  const std::size_t count = fields.size(arrays.time);
  // TRANSLATORS: {0} is the path of a field in the forecast, as in "daily.time".
  if (!fields.failed() && count == 0)
    fields.fail(velumo::fill(tr("{0} has no days"), {arrays.time.path}));
  // Whole lengths are compared, even past kForecastDays, because one index must mean the same day
  // in all four arrays.
  for (const Field* other :
       {&arrays.weather_code, &arrays.temperature_max, &arrays.temperature_min}) {
    const std::size_t size = fields.size(*other);
    if (!fields.failed() && size != count) {
      // TRANSLATORS: {0} and {2} are paths of fields in the forecast, as in
      // "daily.weather_code" and "daily.time"; {1} and {3} how many days each holds.
      fields.fail(velumo::fill(
          tr("{0} has {1} days, {2} {3}"),
          {other->path, std::to_string(size), arrays.time.path, std::to_string(count)}));
    }
  }
  std::vector<Day> days;
  // element() checks neither pointer nor bounds; the equal lengths established above and the test
  // of failed() are what make index i valid in each array.
  for (std::size_t i = 0; i < count && i < kForecastDays && !fields.failed(); ++i) {
    const Field time = fields.element(arrays.time, i);
    const auto date = fields.string(time);
    // TRANSLATORS: {0} is the path of a field, as in "daily.time[2]".
    if (date && !day_of_week(*date))
      fields.fail(velumo::fill(tr("{0} is not a date YYYY-MM-DD"), {time.path}));
    const auto code = fields.integer(fields.element(arrays.weather_code, i), INT_MIN, INT_MAX);
    const auto max = fields.number(fields.element(arrays.temperature_max, i));
    const auto min = fields.number(fields.element(arrays.temperature_min, i));
    if (!fields.failed()) days.push_back({*date, static_cast<int>(*code), *max, *min});
  }
  return days;
}

bool is_digits(TextView text) { return text.find_first_not_of("0123456789") == TextView::npos; }

}  // namespace

// The order matters: an error object has none of the forecast's fields, so service_error() must
// come first or the service's reason would be lost behind a missing field.
ForecastRead forecast_of(const Json& document) {
  if (document.is_discarded()) return {std::nullopt, tr("the answer is not JSON as a whole")};
  if (auto error = service_error(document)) return {std::nullopt, *error};
  JsonFields fields;
  const Field root = JsonFields::root(document);
  const auto offset =
      fields.integer(fields.member(root, "utc_offset_seconds"), -kMostOffset, kMostOffset);
  const auto timezone = fields.string(fields.member(root, "timezone"));
  const auto unit =
      fields.string(fields.member(fields.member(root, "current_units"), "temperature_2m"));
  const std::optional<Current> current = read_current(fields, root);
  std::vector<Day> days = read_days(fields, root);
  if (fields.failed()) return {std::nullopt, fields.problem()};
  return {Forecast{*current, std::move(days), *unit, static_cast<int>(*offset), *timezone}, ""};
}

Json answer_of(const Forecast& forecast) {
  // The arrays are created explicitly so that a forecast without days still writes arrays and not
  // null.
  Json daily = {{"time", Json::array()},
                {"weather_code", Json::array()},
                {"temperature_2m_max", Json::array()},
                {"temperature_2m_min", Json::array()}};
  for (const Day& day : forecast.days) {
    daily["time"].push_back(day.date);
    daily["weather_code"].push_back(day.weather_code);
    daily["temperature_2m_max"].push_back(day.temperature_max);
    daily["temperature_2m_min"].push_back(day.temperature_min);
  }
  // The keys must match those forecast_of() reads. is_day is written as 1 or 0 because integer()
  // refuses a JSON boolean.
  return {{"utc_offset_seconds", forecast.utc_offset_seconds},
          {"timezone", forecast.timezone},
          {"current_units", {{"temperature_2m", forecast.temperature_unit}}},
          {"current",
           {{"time", forecast.current.time},
            {"temperature_2m", forecast.current.temperature},
            {"weather_code", forecast.current.weather_code},
            {"is_day", forecast.current.is_day ? 1 : 0}}},
          {"daily", std::move(daily)}};
}

ForecastRead read_forecast(TextView body) {
  try {
    return forecast_of(parse_json(body));
  } catch (...) {  // out of memory
    return {std::nullopt, tr("the answer could not be read")};
  }
}

std::optional<int> day_of_week(TextView date) {
  // The length is tested first, since the indexing and substr() calls after it rely on ten
  // characters.
  if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !is_digits(date.substr(0, 4)) ||
      !is_digits(date.substr(5, 2)) || !is_digits(date.substr(8, 2))) {
    return std::nullopt;
  }
  const auto digits = [&](std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (date[i] - '0');
    return value;
  };
  int year = digits(0, 4);
  const int month = digits(5, 2);
  const int day = digits(8, 2);
  // February has 29 here; the leap year test below takes that day away in common years. The
  // month's range is checked before it is used as an index.
  constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1]) return std::nullopt;
  // This needs the calendar year, so it has to come before the year is moved back for January and
  // February.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return std::nullopt;
  // Days since 1970-01-01 by the civil calendar, counted from March.
  if (month <= 2) --year;
  // Division truncates toward zero, hence the 399: January of year 0000 becomes year -1, era -1,
  // and year_of_era 399 instead of a negative number.
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int year_of_era = year - era * 400;
  // March counts as month 0, which puts a leap day at the end of the year. The fraction gives the
  // days before the month: for April (153 * 1 + 2) / 5 = 31.
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  const int days = era * 146097 + day_of_era - 719468;
  // The added 7 keeps dates before 1970 from going negative: 1970-01-01 has days 0 and gives 4,
  // and 1969-12-31 has days -1 and gives (-1 + 11) % 7 = 3, a Wednesday.
  return ((days % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday
}

}  // namespace velumo::weather

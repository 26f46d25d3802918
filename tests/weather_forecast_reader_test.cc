/*
 * Checks how read_forecast turns the service's JSON into a Forecast, or into a problem text that
 * says why it could not. One complete answer, kAnswer, is the base: it is read as it stands,
 * changed through the JSON library by changed(), or cut and extended as plain text to give bodies
 * that are no longer JSON. On success the forecast is set and the problem is empty; on failure the
 * forecast is absent and the problem has text. The last test covers day_of_week, which accepts
 * only real calendar dates.
 */
#include "weather/forecast_reader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace velumo::weather {
namespace {

using nlohmann::json;

// An answer of the documented form, as the service sends it.
constexpr TextView kAnswer =
    R"({"latitude":52.52,"longitude":13.419998,"generationtime_ms":0.091,"utc_offset_seconds":3600,)"
    R"("timezone":"Europe/Berlin","timezone_abbreviation":"GMT+1","elevation":38.0,)"
    R"("current_units":{"time":"iso8601","interval":"seconds","temperature_2m":"°C",)"
    R"("weather_code":"wmo code","is_day":""},"current":{"time":"2026-12-30T14:15","interval":900,)"
    R"("temperature_2m":3.4,"weather_code":61,"is_day":1},"daily_units":{"time":"iso8601",)"
    R"("weather_code":"wmo code","temperature_2m_max":"°C","temperature_2m_min":"°C"},)"
    R"("daily":{"time":["2026-12-30","2026-12-31","2027-01-01"],"weather_code":[63,3,71],)"
    R"("temperature_2m_max":[4.1,2.0,-0.5],"temperature_2m_min":[0.2,-1.3,-4.0]}})";

// The answer with `change` made to it.
Text changed(void (*change)(json&)) {
  // Parses anew on each call, so one change never reaches the next case. dump() writes the keys
  // sorted by name, not in the order of kAnswer, so the reader can't rely on the order in which
  // the service sends them.
  json answer = json::parse(kAnswer);
  change(answer);
  return answer.dump();
}

TEST(ForecastReader, ReadsTheDocumentedAnswer) {
  const ForecastRead read = read_forecast(kAnswer);
  // ASSERT, because the lines below dereference the optional; the problem text is printed to show
  // why it is empty.
  ASSERT_TRUE(read.forecast) << read.problem;
  EXPECT_EQ(read.problem, "");
  const Forecast& forecast = *read.forecast;
  EXPECT_EQ(forecast.current.time, "2026-12-30T14:15");
  EXPECT_EQ(forecast.current.temperature, 3.4);
  EXPECT_EQ(forecast.current.weather_code, 61);
  EXPECT_TRUE(forecast.current.is_day);
  EXPECT_EQ(forecast.temperature_unit, "°C");
  EXPECT_EQ(forecast.utc_offset_seconds, 3600);
  EXPECT_EQ(forecast.timezone, "Europe/Berlin");
  ASSERT_EQ(forecast.days.size(), 3u);
  const Day expected[] = {
      {"2026-12-30", 63, 4.1, 0.2}, {"2026-12-31", 3, 2.0, -1.3}, {"2027-01-01", 71, -0.5, -4.0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(forecast.days[i].date, expected[i].date);
    EXPECT_EQ(forecast.days[i].weather_code, expected[i].weather_code);
    EXPECT_EQ(forecast.days[i].temperature_max, expected[i].temperature_max);
    EXPECT_EQ(forecast.days[i].temperature_min, expected[i].temperature_min);
  }
}

TEST(ForecastReader, TakesNumbersAsIntegersOrFloatsInAnyKeyOrder) {
  // The daily block comes before the current one, and whole numbers stand where kAnswer has
  // fractions. In the other direction, 3.0 and -14400.0 count as integers because they have no
  // fractional part. A single day is enough for a valid forecast.
  const ForecastRead read = read_forecast(
      R"({"daily":{"temperature_2m_min":[-4],"temperature_2m_max":[21],"weather_code":[3.0],)"
      R"("time":["2026-06-01"]},"current":{"is_day":0,"weather_code":0,"temperature_2m":21,)"
      R"("time":"2026-06-01T22:00"},"current_units":{"temperature_2m":"°F"},)"
      R"("timezone":"America/New_York","utc_offset_seconds":-14400.0})");
  ASSERT_TRUE(read.forecast) << read.problem;
  EXPECT_EQ(read.forecast->current.temperature, 21);
  EXPECT_FALSE(read.forecast->current.is_day);
  EXPECT_EQ(read.forecast->temperature_unit, "°F");
  EXPECT_EQ(read.forecast->utc_offset_seconds, -14400);
  ASSERT_EQ(read.forecast->days.size(), 1u);
  EXPECT_EQ(read.forecast->days[0].weather_code, 3);
}

TEST(ForecastReader, ReadsTheFirstThreeOfMoreDays) {
  const ForecastRead read = read_forecast(changed([](json& a) {
    // All four lists have the same length, so the length check passes. The fourth day holds null
    // and \"?\", which would be a problem within the first three; the read succeeds only if
    // entries past the third are left unchecked.
    a["daily"] = json::parse(
        R"({"time":["2026-12-30","2026-12-31","2027-01-01","2027-01-02"],"weather_code":[1,2,3,null],)"
        R"("temperature_2m_max":[1,2,3,null],"temperature_2m_min":[0,1,2,"?"]})");
  }));
  ASSERT_TRUE(read.forecast) << read.problem;
  ASSERT_EQ(read.forecast->days.size(), 3u);
  EXPECT_EQ(read.forecast->days[2].date, "2027-01-01");
}

// One way to spoil the answer, with the text expected in the problem. The change is a plain
// function pointer, so a lambda in the table can't capture anything.
struct Fault {
  const char* what;
  void (*change)(json&);
  const char* problem;
};

TEST(ForecastReader, NamesTheFieldThatIsMissingNullOrOfTheWrongKind) {
  // Each problem names the full path of the field, with the index for a list entry, such as
  // daily.time[2]. The cases also keep near neighbours apart: a key set to null is not a missing
  // one, true is not the integer 1, and 61.5 is a number but not an integer. Lists are compared by
  // their full length, so a fourth weather code beside three dates is a problem even though only
  // three days are read.
  const Fault faults[] = {
      {"null now", [](json& a) { a["current"]["temperature_2m"] = nullptr; },
       "current.temperature_2m is null"},
      {"null code", [](json& a) { a["current"]["weather_code"] = nullptr; },
       "current.weather_code is null"},
      {"null is_day", [](json& a) { a["current"]["is_day"] = nullptr; }, "current.is_day is null"},
      {"null time", [](json& a) { a["current"]["time"] = nullptr; }, "current.time is null"},
      {"null current", [](json& a) { a["current"] = nullptr; }, "current is null"},
      {"null date", [](json& a) { a["daily"]["time"][2] = nullptr; }, "daily.time[2] is null"},
      {"null day code", [](json& a) { a["daily"]["weather_code"][0] = nullptr; },
       "daily.weather_code[0] is null"},
      {"null max", [](json& a) { a["daily"]["temperature_2m_max"][1] = nullptr; },
       "daily.temperature_2m_max[1] is null"},
      {"null min", [](json& a) { a["daily"]["temperature_2m_min"][2] = nullptr; },
       "daily.temperature_2m_min[2] is null"},
      {"null offset", [](json& a) { a["utc_offset_seconds"] = nullptr; },
       "utc_offset_seconds is null"},
      {"no current", [](json& a) { a.erase("current"); }, "current is missing"},
      {"no daily", [](json& a) { a.erase("daily"); }, "daily is missing"},
      {"no daily min", [](json& a) { a["daily"].erase("temperature_2m_min"); },
       "daily.temperature_2m_min is missing"},
      {"no temperature", [](json& a) { a["current"].erase("temperature_2m"); },
       "current.temperature_2m is missing"},
      {"no unit", [](json& a) { a.erase("current_units"); }, "current_units is missing"},
      {"no zone", [](json& a) { a.erase("timezone"); }, "timezone is missing"},
      {"older names",
       [](json& a) { a["current"].erase("weather_code"), a["current"]["weathercode"] = 3; },
       "current.weather_code is missing"},
      {"string number", [](json& a) { a["current"]["temperature_2m"] = "3.4"; },
       "current.temperature_2m is not a number"},
      {"string in daily", [](json& a) { a["daily"]["temperature_2m_max"][0] = "4"; },
       "daily.temperature_2m_max[0] is not a number"},
      {"bool number", [](json& a) { a["current"]["temperature_2m"] = true; },
       "current.temperature_2m is not a number"},
      {"fractional code", [](json& a) { a["current"]["weather_code"] = 61.5; },
       "current.weather_code is not an integer"},
      {"string code", [](json& a) { a["daily"]["weather_code"][1] = "3"; },
       "daily.weather_code[1] is not an integer"},
      {"huge code", [](json& a) { a["current"]["weather_code"] = 1e12; },
       "current.weather_code is outside"},
      {"is_day 2", [](json& a) { a["current"]["is_day"] = 2; }, "current.is_day is outside 0 to 1"},
      {"is_day bool", [](json& a) { a["current"]["is_day"] = true; },
       "current.is_day is not an integer"},
      {"offset of days", [](json& a) { a["utc_offset_seconds"] = 90000; },
       "utc_offset_seconds is outside -86400 to 86400"},
      {"numeric zone", [](json& a) { a["timezone"] = 1; }, "timezone is not a string"},
      {"current array", [](json& a) { a["current"] = json::array(); }, "current is not an object"},
      {"daily time object", [](json& a) { a["daily"]["time"] = json::object(); },
       "daily.time is not an array"},
      {"no days",
       [](json& a) {
         // Empties every list, not just the dates, so that all lengths agree at zero and the
         // missing days are the only thing left to report. value refers to the element inside the
         // answer, so the assignment changes it in place.
         for (auto& [key, value] : a["daily"].items()) value = json::array();
       },
       "daily.time has no days"},
      {"short array", [](json& a) { a["daily"]["temperature_2m_min"].erase(2); },
       "daily.temperature_2m_min has 2 days, daily.time 3"},
      {"long array", [](json& a) { a["daily"]["weather_code"].push_back(3); },
       "daily.weather_code has 4 days, daily.time 3"},
      {"bad date", [](json& a) { a["daily"]["time"][1] = "31.12.2026"; },
       "daily.time[1] is not a date YYYY-MM-DD"},
      {"no such date", [](json& a) { a["daily"]["time"][1] = "2026-02-29"; },
       "daily.time[1] is not a date YYYY-MM-DD"},
      {"answer array",
       [](json& a) {
         // Assigns through the reference, which replaces the whole document and not a part of it.
         a = json::array({1, 2});
       },
       "the answer is not an object"},
  };
  for (const Fault& fault : faults) {
    const ForecastRead read = read_forecast(changed(fault.change));
    EXPECT_FALSE(read.forecast) << fault.what;
    // Looks for the expected text anywhere in the problem, so an entry may give just its
    // beginning; the one for the huge code stops at \"is outside\" and leaves the range open.
    EXPECT_NE(read.problem.find(fault.problem), Text::npos) << fault.what << ": " << read.problem;
  }
}

TEST(ForecastReader, TheServicesErrorInEitherKeyOrder) {
  // The service's reason is passed on only when it is a string. With no reason, or with 42 in its
  // place, a general sentence stands in. An answer that reports an error has no forecast fields,
  // yet the problem must name the error and not the first missing field.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"error":true,"reason":"Invalid timezone"})", "the service says: Invalid timezone"},
      {R"({"reason":"Minutely API request limit exceeded. Please try again in one minute.","error":true})",
       "the service says: Minutely API request limit exceeded. Please try again in one minute."},
      {R"({"error":true})", "the service reports an error"},
      {R"({"error":true,"reason":42})", "the service reports an error"},
  };
  for (const auto& [body, problem] : cases) {
    const ForecastRead read = read_forecast(body);
    EXPECT_FALSE(read.forecast);
    EXPECT_EQ(read.problem, problem);
  }
}

TEST(ForecastReader, ABodyThatIsNotJsonAsAWholeIsAProblem) {
  const Text answer(kAnswer);
  // The first two bodies begin with a complete, valid answer, so a parser that stopped after the
  // first value would accept them. The third lacks only the closing brace. The empty and the blank
  // body give the same problem as the HTML page, so a caller needs no separate case for them.
  const Text bodies[] = {
      answer + "Unexpected error while streaming data: timeout",
      answer + "\n" + answer,
      answer.substr(0, answer.size() - 1),
      "",
      "   ",
      "<html><body>502 Bad Gateway</body></html>",
      "Unexpected error while streaming data: timeout",
      "{\"current\":{\"temperature_2m\":3.4,\"time\":\"\xff\"}}",  // not UTF-8
  };
  for (const Text& body : bodies) {
    const ForecastRead read = read_forecast(body);
    EXPECT_FALSE(read.forecast) << body;
    EXPECT_EQ(read.problem, "the answer is not JSON as a whole") << body;
  }
  // Cut off anywhere.
  for (std::size_t size = 0; size < answer.size(); ++size) {
    // The loop ends one short of the full size, since the whole answer is valid. Size 0 is the
    // empty body.
    const ForecastRead read = read_forecast(answer.substr(0, size));
    EXPECT_FALSE(read.forecast) << size;
    EXPECT_FALSE(read.problem.empty()) << size;
  }
}

TEST(ForecastReader, ANumberBeyondADoubleIsAProblemOrNoJson) {
  const Text answer(kAnswer);
  Text huge = answer;
  huge.replace(huge.find("3.4"), 3, "1e999");
  // A double ends near 1.8e308. Whether the parser refuses such a number or the reader does is
  // left open, so only the failure and the presence of a reason are checked, not the wording.
  const ForecastRead read = read_forecast(huge);
  EXPECT_FALSE(read.forecast);
  EXPECT_FALSE(read.problem.empty());
}

TEST(DayOfWeek, OfEveryDateAndOfNoOtherText) {
  // The days count from Monday as 1, so Thursday 1970-01-01 gives 4. The Gregorian calendar
  // repeats after 400 years, which are 146097 days or exactly 20871 weeks. So 0000-03-01 falls on
  // the same weekday as 2000-03-01, the day after Tuesday 2000-02-29, and gives 3. The year 1900
  // divides by 100 but not by 400, so it has no 29 February, while 2000 has one. The form is
  // strict as well: two digits for the month, no sign and nothing after the day.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"1970-01-01", 4},
      {"2026-12-30", 3},
      {"2027-01-01", 5},
      {"2000-02-29", 2},
      {"2024-02-29", 4},
      {"0000-03-01", 3},
      {"9999-12-31", 5},
      {"1900-02-28", 3},
      {"1900-02-29", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-00-10", std::nullopt},
      {"2026-04-31", std::nullopt},
      {"2026-4-01", std::nullopt},
      {"2026-04-01T00:00", std::nullopt},
      {"+026-04-01", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [date, day] : cases) EXPECT_EQ(day_of_week(date), day) << date;
}

}  // namespace
}  // namespace velumo::weather

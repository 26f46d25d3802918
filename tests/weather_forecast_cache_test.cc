/*
 * Checks that a cached forecast survives being written to text and read back, and that read_cache
 * gives nothing for text that was cut, altered or marked with another version. berlin() builds a
 * fresh valid value, which a test changes directly or edits in the text that write_cache made from
 * it. expect_same compares the outcome with what went in. The last test stands apart and covers
 * local_clock_time.
 */
#include "weather/forecast_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace velumo::weather {
namespace {

// The values agree with each other: 1798636500 is 13:15 UTC, and the offset of 3600 seconds makes
// that the 14:15 of the current time. AnyOtherTextGivesNothing searches the written text for
// several of them, so a change here needs one there.
CachedForecast berlin() {
  return {"Berlin",
          {52.52437, 13.41053},
          Units::metric,
          {{"2026-12-30T14:15", 3.4, 61, true},
           {{"2026-12-30", 63, 4.1, 0.2}, {"2026-12-31", 3, 2, -1.3}, {"2027-01-01", 71, -0.5, -4}},
           "°C",
           3600,
           "Europe/Berlin"},
          1798636500};
}

void expect_same(const CachedForecast& read, const CachedForecast& written) {
  // Doubles are compared exactly here, so the text must carry enough digits to restore a value
  // such as 52.52437 bit for bit.
  EXPECT_EQ(read.place_name, written.place_name);
  EXPECT_EQ(read.coordinates.latitude, written.coordinates.latitude);
  EXPECT_EQ(read.coordinates.longitude, written.coordinates.longitude);
  EXPECT_EQ(read.units, written.units);
  EXPECT_EQ(read.fetched_at_unix, written.fetched_at_unix);
  const Forecast& a = read.forecast;
  const Forecast& b = written.forecast;
  EXPECT_EQ(a.current.time, b.current.time);
  EXPECT_EQ(a.current.temperature, b.current.temperature);
  EXPECT_EQ(a.current.weather_code, b.current.weather_code);
  EXPECT_EQ(a.current.is_day, b.current.is_day);
  EXPECT_EQ(a.temperature_unit, b.temperature_unit);
  EXPECT_EQ(a.utc_offset_seconds, b.utc_offset_seconds);
  EXPECT_EQ(a.timezone, b.timezone);
  // Stops at a difference in length, since the loop indexes both lists by the size of the first.
  // ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(a.days.size(), b.days.size());
  for (std::size_t i = 0; i < a.days.size(); ++i) {
    EXPECT_EQ(a.days[i].date, b.days[i].date);
    EXPECT_EQ(a.days[i].weather_code, b.days[i].weather_code);
    EXPECT_EQ(a.days[i].temperature_max, b.days[i].temperature_max);
    EXPECT_EQ(a.days[i].temperature_min, b.days[i].temperature_min);
  }
}

TEST(ForecastCache, ReadsBackWhatItWrote) {
  CachedForecast night = berlin();
  night.place_name = "雪乡 \"<b>\"";
  night.units = Units::imperial;
  night.coordinates = {-33.86785, 151.20732};
  night.forecast.current = {"2026-12-31T02:00", 71.1, 0, false};
  night.forecast.days.resize(1);
  night.forecast.temperature_unit = "°F";
  night.forecast.utc_offset_seconds = -34200;
  night.fetched_at_unix = -1;
  for (const CachedForecast& cached : {berlin(), night}) {
    const std::optional<CachedForecast> read = read_cache(write_cache(cached));
    ASSERT_TRUE(read) << write_cache(cached);
    expect_same(*read, cached);
  }
}

TEST(ForecastCache, TextThatIsNotUtf8IsKeptReplaced) {
  CachedForecast cached = berlin();
  cached.place_name = "Berl\xe9n";
  const std::optional<CachedForecast> read = read_cache(write_cache(cached));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->place_name, "Berl\uFFFDn");
}

TEST(ForecastCache, AnyOtherTextGivesNothing) {
  const Text written = write_cache(berlin());
  // Replaces the first match only. Without a match it records a failure, so a renamed key can't
  // leave a case that quietly tests unchanged text.
  const auto with = [&](TextView from, TextView to) {
    Text text = written;
    const std::size_t at = text.find(from);
    if (at == Text::npos) ADD_FAILURE() << from << " is not in " << written;
    return at == Text::npos ? text : text.replace(at, from.size(), to);
  };
  const Text others[] = {
      "",
      "garbage",
      "{}",
      "[]",
      with("\"version\":1", "\"version\":2"),
      with("\"version\":1", "\"version\":\"1\""),
      with(",\"version\":1", ""),
      with("\"units\":\"metric\"", "\"units\":\"kelvin\""),
      with("\"latitude\":52.52437", "\"latitude\":95"),
      with("\"fetched_at\":1798636500", "\"fetched_at\":null"),
      with("\"temperature_2m\":3.4", "\"temperature_2m\":null"),
      with("\"time\":[\"2026-12-30\",", "\"time\":[\"30.12.2026\","),
      with("\"place_name\":\"Berlin\"", "\"place_name\":7"),
      written + "x",
  };
  for (const Text& text : others) EXPECT_FALSE(read_cache(text)) << text;
  for (std::size_t size = 0; size < written.size(); ++size) {
    EXPECT_FALSE(read_cache(written.substr(0, size))) << size;
  }
}

TEST(LocalClockTime, TheHourAndMinuteAtTheOffset) {
  struct Case {
    std::int64_t unix_seconds;
    int offset;
    const char* time;
  };
  // The time of day wraps in both directions: 86399 + 60 is 86459, 59 seconds into the next day,
  // so 00:00, while -1 is the last second of the day before, so 23:59. At the two int64 limits,
  // adding the offset directly would overflow.
  const Case cases[] = {
      {0, 0, "00:00"},
      {1798636500, 3600, "14:15"},  // 2026-12-30T13:15Z in Berlin
      {1798636500, 0, "13:15"},
      {1798636500, -34200, "03:45"},
      {1798636500, 20700, "19:00"},  // Kathmandu, +5:45
      {86399, 0, "23:59"},
      {86399, 60, "00:00"},
      {-1, 0, "23:59"},
      {-86400 * 365, -3600, "23:00"},
      {std::numeric_limits<std::int64_t>::max(), 86400, "15:30"},
      {std::numeric_limits<std::int64_t>::min(), -86400, "08:29"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(local_clock_time(c.unix_seconds, c.offset), c.time)
        << c.unix_seconds << " " << c.offset;
  }
}

}  // namespace
}  // namespace velumo::weather

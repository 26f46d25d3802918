// Velumo's own weather page against stand-ins for the forecast service and
// its geocoder, on a port the system picks, answering in the services' own
// form: the backdrop follows today's weather, from the service or the
// cache, and no bad or missing answer stops the window.
#include <filesystem>
#include <fstream>

#include "tests/support/velumo_fixture.h"
#include "weather/forecast_cache.h"
#include "weather/forecast_reader.h"

namespace velumo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace velumo::testing;
namespace fs = std::filesystem;

const std::string kForecastPath = "/v1/forecast";
const std::string kSearchPath = "/v1/search";
const std::string kJson = "application/json; charset=utf-8";

// An answer of the forecast service's documented form: the weather now and
// of today and the next two days.
std::string forecast_body(int now, int today, int tomorrow, int after) {
  return R"({"latitude":40.710335,"longitude":-73.99307,"generationtime_ms":0.08,"utc_offset_seconds":-18000,)"
         R"("timezone":"America/New_York","timezone_abbreviation":"GMT-5","elevation":51.0,)"
         R"("current_units":{"time":"iso8601","interval":"seconds","temperature_2m":"°C","weather_code":"wmo code","is_day":""},)"
         R"("current":{"time":"2026-12-30T09:15","interval":900,"temperature_2m":-2.6,"weather_code":)" +
         std::to_string(now) +
         R"(,"is_day":1},"daily_units":{"time":"iso8601","weather_code":"wmo code","temperature_2m_max":"°C","temperature_2m_min":"°C"},)"
         R"("daily":{"time":["2026-12-30","2026-12-31","2027-01-01"],"weather_code":[)" +
         std::to_string(today) + "," + std::to_string(tomorrow) + "," + std::to_string(after) +
         R"(],"temperature_2m_max":[1.2,4.0,6.5],"temperature_2m_min":[-5.1,-1.0,2.2]}})";
}

const std::string kNewYork =
    R"({"results":[{"id":5128581,"name":"New York","latitude":40.71427,"longitude":-74.00597,)"
    R"("elevation":10.0,"feature_code":"PPL","country_code":"US","admin1_id":5128638,)"
    R"("timezone":"America/New_York","population":8804190,"country_id":6252001,)"
    R"("country":"United States","admin1":"New York"}],"generationtime_ms":0.72})";

class OwnWeatherPageTest : public VelumoTest {
 protected:
  void SetUp() override {
    VelumoTest::SetUp();
    weather.reset();  // no weather host: Velumo's own page
    setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    setenv("TZ", "America/New_York", 1);
    setenv("LANGUAGE", "en", 1);
    services.serve(kSearchPath, {.content_type = kJson, .body = kNewYork});
  }
  void TearDown() override {
    VelumoTest::TearDown();
    unsetenv("TZ");
    unsetenv("XDG_CACHE_HOME");
    unsetenv("LANGUAGE");
  }
  void start_own(std::vector<std::string> arguments = {}) {
    arguments.push_back("--forecast-service=" + services.url(""));
    arguments.push_back("--geocoding-service=" + services.url(""));
    start(kProgram, arguments);
  }
  void serve_forecast(int now, int today, int tomorrow, int after) {
    services.serve(kForecastPath, {.content_type = kJson, .body = forecast_body(now, today, tomorrow, after)});
  }
  // The cache as a good fetch `hours` ago of snowy weather left it.
  void cache_snow(int hours) {
    weather::CachedForecast cached{
        "New York", {40.71427, -74.00597}, weather::Units::metric,
        *weather::read_forecast(forecast_body(71, 73, 0, 0)).forecast,
        static_cast<std::int64_t>(std::time(nullptr)) - hours * 3600};
    fs::create_directories(cache.path() / "velumo");
    std::ofstream(cache.file("velumo/forecast.json")) << weather::write_cache(cached);
  }
  int lines_with(const std::string& piece) {
    return occurrences(velumo->stderr_text(), piece);
  }

  TempDir cache;
  TestServer services;
};

struct Kind {
  const char* name;
  int now, today, tomorrow, after;
  std::string backdrop;
};

void PrintTo(const Kind& c, std::ostream* out) { *out << c.name; }

class WeatherKindTest : public OwnWeatherPageTest, public ::testing::WithParamInterface<Kind> {};

// The time zone's city is what the geocoder is asked for, and the backdrop
// follows the weather now, whatever the next days bring.
TEST_P(WeatherKindTest, TheBackdropFollowsTodaysWeatherOfTheTimeZonesCity) {
  const Kind& kind = GetParam();
  serve_forecast(kind.now, kind.today, kind.tomorrow, kind.after);
  start_own();
  EXPECT_TRUE(backdrop_becomes(kind.backdrop, kSceneWithin)) << backdrop();
  EXPECT_THAT(services.last_query(kSearchPath), HasSubstr("name=New%20York&count=1&language=en"));
  const std::string forecast = services.last_query(kForecastPath);
  for (const char* part : {"latitude=40.7143", "longitude=-74.006",
                           "current=temperature_2m,weather_code,is_day",
                           "daily=weather_code,temperature_2m_max,temperature_2m_min",
                           "forecast_days=3", "timezone=auto", "temperature_unit=celsius"})
    EXPECT_THAT(forecast, HasSubstr(part));
  EXPECT_EQ(lines_with("velumo: weather: showing New York, the city of the time zone"), 1);
  // The good forecast is kept for the next start.
  EXPECT_TRUE(pump_until([&] { return fs::exists(cache.file("velumo/forecast.json")); }));
  EXPECT_EQ(close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WeatherKindTest,
    ::testing::Values(Kind{"clear", 0, 0, 71, 61, "sunny"},
                      Kind{"cloudy today, rain tomorrow", 3, 3, 61, 63, "rain"},
                      Kind{"rain", 61, 63, 0, 3, "rainy"}, Kind{"snow", 73, 75, 0, 2, "snowy"}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Down at start with a cache: the cached weather shows, the reason is said once.
TEST_F(OwnWeatherPageTest, ADownServiceShowsTheCachedForecast) {
  cache_snow(3);
  services.serve(kForecastPath, {.content_type = "text/plain", .body = "Service Unavailable", .status = 503});
  start_own();
  EXPECT_TRUE(backdrop_becomes("snowy", kSceneWithin)) << backdrop();
  EXPECT_TRUE(pump_until([&] { return lines_with("HTTP 503") == 1; }));
  EXPECT_EQ(close(), 0);
}

// Down at start without a cache: the page waits, and the backdrop follows
// once the service answers, within the first minute.
TEST_F(OwnWeatherPageTest, ADownServiceWithoutCacheWaitsThenFollows) {
  services.serve(kForecastPath, {.content_type = "text/plain", .body = "Service Unavailable", .status = 503});
  start_own();
  ASSERT_TRUE(pump_until([&] { return lines_with("HTTP 503") == 1; }, 20s)) << velumo->stderr_text();
  EXPECT_EQ(backdrop(), "default_backdrop");
  serve_forecast(61, 61, 0, 0);
  EXPECT_TRUE(backdrop_becomes("rainy", kSceneWithin)) << backdrop();
  EXPECT_EQ(close(), 0);
}

// An error object or garbage: one line, and the last data stay.
TEST_F(OwnWeatherPageTest, AnErrorObjectOrGarbageIsSaidOnceAndTheLastDataStay) {
  const std::pair<TestPage, std::string> answers[] = {
      {{.content_type = kJson, .body = R"({"reason":"Invalid timezone","error":true})", .status = 400},
       "the service says: Invalid timezone"},
      {{.content_type = kJson, .body = forecast_body(0, 0, 0, 0) + "Unexpected error while streaming data: x"},
       "is not JSON as a whole"},
  };
  for (const auto& [answer, said] : answers) {
    SCOPED_TRACE(said);
    cache_snow(1);
    services.serve(kForecastPath, answer);
    const int before = services.requests(kForecastPath);
    start_own();
    // The same answer again, after the first retry: still one line.
    EXPECT_TRUE(pump_until([&] { return services.requests(kForecastPath) >= before + 2; }, 30s));
    EXPECT_EQ(lines_with(said), 1) << velumo->stderr_text();
    EXPECT_EQ(backdrop(), "snowy");
    EXPECT_EQ(close(), 0);
  }
}

// A service that never answers leaves the window responsive and closable.
TEST_F(OwnWeatherPageTest, AServiceThatNeverAnswersLeavesTheWindowClosable) {
  services.serve(kForecastPath, {.content_type = kJson, .body = "", .delay = -1ms});
  start_own({"--place=40.71,-74.01"});
  EXPECT_TRUE(pump_until([&] { return services.requests(kForecastPath) == 1; }));
  EXPECT_EQ(services.requests(kSearchPath), 0);
  EXPECT_EQ(close(), 0);
}

TEST_F(OwnWeatherPageTest, APlaceNotFoundIsSaidAndTheWindowStays) {
  services.serve(kSearchPath, {.content_type = kJson, .body = R"({"generationtime_ms":0.09})"});
  start_own({"--place=Atlantis"});
  EXPECT_TRUE(pump_until([&] { return lines_with("no place named \"Atlantis\"") == 1; }));
  EXPECT_THAT(services.last_query(kSearchPath), HasSubstr("name=Atlantis"));
  EXPECT_TRUE(velumo->running());
  EXPECT_EQ(services.requests(kForecastPath), 0);
  EXPECT_EQ(close(), 0);
}

TEST_F(OwnWeatherPageTest, MalformedCoordinatesEndTheStartWithStatusTwo) {
  Program refused(kProgram, {"WAYLAND_DISPLAY"}, {"--place=91,13.4"});
  EXPECT_EQ(refused.wait_exit(10s), 2);
  EXPECT_THAT(refused.stderr_text(), HasSubstr("velumo: --place: \"91,13.4\": latitude 91 is outside"));
}

}  // namespace
}  // namespace velumo

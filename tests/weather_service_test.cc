/*
 * Runs WeatherService against fakes of the widget host, web view, HTTP port and session. A place
 * comes from the settings or the session's time zone, a name goes to the geocoder first, and the
 * coordinates then go to the forecast service, whose answer ends up on the page and in the
 * session's cache. Nothing happens by itself: http.answer delivers a reply to a waiting request
 * and host.advance fires timers, so each test plays these in the order the service asks. The time
 * of day is a separate value, Rig::now, which host.advance doesn't move.
 */
#include "weather/weather_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/fakes/fake_http.h"
#include "tests/fakes/fake_session.h"
#include "tests/fakes/fake_widget_host.h"
#include "weather/forecast_cache.h"
#include "weather/forecast_reader.h"
#include "weather/service_requests.h"
#include "widget/layout.h"

namespace velumo::weather {
namespace {

using namespace std::chrono_literals;
using testing::FakeHttp;
using testing::FakeSession;
using testing::FakeWebView;
using testing::FakeWidgetHost;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

// Rig::page() looks the page up under kOwnWeatherPage, so the service has to serve it at that same
// address.
static_assert(WeatherService::kAddress == kOwnWeatherPage);

// An answer of the forecast service's documented form, today's code `today`.
std::string forecast_body(int now, int today, int tomorrow, int after) {
  // Only the four weather codes vary. The temperature of 3.4 is what the tests expect to see as
  // 3°C, and the text ":3.4," is searched for when one case swaps in a null.
  return R"({"latitude":52.52,"longitude":13.419998,"generationtime_ms":0.091,"utc_offset_seconds":3600,)"
         R"("timezone":"Europe/Berlin","timezone_abbreviation":"GMT+1","elevation":38.0,)"
         R"("current_units":{"time":"iso8601","interval":"seconds","temperature_2m":"°C","weather_code":"wmo code","is_day":""},)"
         R"("current":{"time":"2026-12-30T14:15","interval":900,"temperature_2m":3.4,"weather_code":)" +
         std::to_string(now) +
         R"(,"is_day":1},"daily_units":{"time":"iso8601","weather_code":"wmo code","temperature_2m_max":"°C","temperature_2m_min":"°C"},)"
         R"("daily":{"time":["2026-12-30","2026-12-31","2027-01-01"],"weather_code":[)" +
         std::to_string(today) + "," + std::to_string(tomorrow) + "," + std::to_string(after) +
         R"(],"temperature_2m_max":[4.1,2.0,-0.5],"temperature_2m_min":[0.2,-1.3,-4.0]}})";
}
// Rain now and today, snow (71) only on the last day. Tests rely on that to expect 雨 and no 雪 on
// its page.
const std::string kRainy = forecast_body(61, 63, 3, 71);

// The name goes into the JSON unescaped, so it must hold no quote or backslash. The coordinates
// are the same whatever the name, and tests compare requests with them.
std::string geocoder_body(const std::string& name) {
  return R"({"results":[{"id":2950159,"name":")" + name +
         R"(","latitude":52.52437,"longitude":13.41053,"elevation":74.0,"feature_code":"PPLC",)"
         R"("country_code":"DE","admin1_id":2950157,"timezone":"Europe/Berlin","population":3426354,)"
         R"("country_id":2921044,"country":"Deutschland","admin1":"Land Berlin"}],"generationtime_ms":0.9})";
}

constexpr std::int64_t kNow = 1798636500;  // 2026-12-30 13:15 UTC, 14:15 in Berlin

// A service on a host, view, port and session of its own, in Berlin's zone.
struct Rig {
  Rig() { session.zone = "/usr/share/zoneinfo/Europe/Berlin"; }

  // Replaces both service addresses, whatever the caller set, and keeps the other settings. The
  // service gets lambdas that hold `this`, so a Rig must not be copied or moved after this call.
  void start(WeatherSettings settings = {}) {
    settings.forecast_service = "http://forecast.test";
    settings.geocoding_service = "http://geo.test";
    service = std::make_unique<WeatherService>(
        host, http, session, settings, [this] { return now; },
        [this](const std::string& line) { lines.push_back(line); });
    service->attach(web);
  }

  // The page served now.
  std::string page() const { return web.served().at(std::string(kOwnWeatherPage)); }

  // Starts in Berlin, with the geocoder's and the forecast's answers in.
  void start_in_berlin() {
    // A failed ASSERT leaves only this helper, not the test that called it. The lines are cleared
    // at the end because the start itself reports the city taken from the zone, and callers count
    // from zero.
    start();
    ASSERT_TRUE(http.answer(200, geocoder_body("Berlin")));
    ASSERT_TRUE(http.answer(200, kRainy));
    lines.clear();
  }

  // Declared before the view, which is given a pointer to its list of calls.
  FakeWidgetHost host;
  FakeWebView web{"web", &host.calls};
  FakeHttp http;
  FakeSession session;
  // Read anew through the lambda each time the service asks, so a test can change it in mid-run.
  std::int64_t now = kNow;
  std::vector<std::string> lines;
  // Declared last and so destroyed first, while the host, port and session it uses still live.
  std::unique_ptr<WeatherService> service;
};

// Inherits Rig so that tests name its members directly. Tests that loop over cases make a plain
// Rig for each case instead.
class WeatherServiceTest : public ::testing::Test, public Rig {};

TEST(WeatherServiceZone, TheSessionsTimeZoneInEachForm) {
  // One function takes the forms of the TZ variable, of the localtime link and of a Windows key. A
  // POSIX rule such as CET-1CEST names no zone.
  const std::pair<const char*, std::optional<Text>> cases[] = {
      {"Europe/Berlin", "Europe/Berlin"},
      {":America/New_York", "America/New_York"},
      {"/usr/share/zoneinfo/Asia/Shanghai", "Asia/Shanghai"},
      {"../usr/share/zoneinfo/posix/Europe/Paris", "Europe/Paris"},
      {"W. Europe Standard Time", "Europe/Berlin"},
      {"UTC", "UTC"},
      {"CET-1CEST", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [raw, zone] : cases) EXPECT_EQ(zone_of_session(raw), zone) << raw;
}

TEST(WeatherServiceWaits, DoubleFromTenSecondsUpToFiveMinutes) {
  // 10 s doubled for each further failure: the fifth gives 160, the sixth would give 320 and is
  // held at 300. With 40 failures the plain doubling would be 10 * 2^39, far past 32 bits, so the
  // limit must hold there too.
  const std::pair<int, int> cases[] = {{1, 10}, {2, 20}, {3, 40}, {4, 80}, {5, 160}, {6, 300}, {40, 300}};
  for (auto [failures, seconds] : cases)
    EXPECT_EQ(WeatherService::retry_after(failures).count(), seconds) << failures;
}

TEST_F(WeatherServiceTest, TheTimeZonesCityIsLookedUpAndItsForecastServedThenRefreshed) {
  start();
  // The place was guessed from the zone, so one line says which city it is and names the option
  // that changes it.
  ASSERT_THAT(lines, SizeIs(1));
  EXPECT_THAT(lines[0], HasSubstr("Berlin"));
  EXPECT_THAT(lines[0], HasSubstr("--place"));
  EXPECT_THAT(page(), HasSubstr("Waiting for the weather"));
  ASSERT_THAT(http.urls, SizeIs(1));
  EXPECT_EQ(http.urls[0], geocoder_url("http://geo.test", "Berlin", Language::english));

  ASSERT_TRUE(http.answer(200, geocoder_body("Berlin")));
  // The forecast request follows from within the geocoder's answer, with no timer in between.
  ASSERT_THAT(http.urls, SizeIs(2));
  EXPECT_EQ(http.urls[1], forecast_url("http://forecast.test", {52.52437, 13.41053}, Units::metric));
  for (const char* part : {"current=temperature_2m,weather_code,is_day",
                           "daily=weather_code,temperature_2m_max,temperature_2m_min",
                           "forecast_days=3", "timezone=auto"})
    EXPECT_THAT(http.urls[1], HasSubstr(part));

  // Forgets the calls made at start, so the reload found below comes from this answer.
  host.calls.clear();
  ASSERT_TRUE(http.answer(200, kRainy));
  EXPECT_THAT(host.calls, ::testing::Contains("web.reload(velumo://weather/)"));
  EXPECT_THAT(page(), HasSubstr("雨"));
  EXPECT_THAT(page(), HasSubstr(">3°C<"));
  EXPECT_THAT(page(), Not(HasSubstr("as of")));
  ASSERT_TRUE(session.cache);
  const std::optional<CachedForecast> cached = read_cache(*session.cache);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->place_name, "Berlin");
  // The cache is stamped with the injected clock, not the real one.
  EXPECT_EQ(cached->fetched_at_unix, kNow);
  EXPECT_THAT(lines, SizeIs(1));

  // Every 30 minutes, the forecast again, not the lookup.
  host.advance(WeatherService::kRefresh - 1s);
  EXPECT_THAT(http.urls, SizeIs(2));
  // The last second of the 30 minutes makes the timer due; one second earlier there was no
  // request.
  host.advance(1s);
  ASSERT_THAT(http.urls, SizeIs(3));
  EXPECT_EQ(http.urls[2], http.urls[1]);
  EXPECT_TRUE(host.errors().empty());
}

TEST_F(WeatherServiceTest, CoordinatesAreTakenAsTheyAreAndTheZonesCityNamesThePage) {
  WeatherSettings settings;
  // An empty name with coordinates: the first request is already the forecast, and no line is
  // logged because nothing was guessed.
  settings.place = PlaceSetting{"", Coordinates{52.5, 13.4}};
  settings.units = Units::imperial;
  start(settings);
  EXPECT_TRUE(lines.empty());
  ASSERT_THAT(http.urls, SizeIs(1));
  EXPECT_EQ(http.urls[0], forecast_url("http://forecast.test", {52.5, 13.4}, Units::imperial));
  ASSERT_TRUE(http.answer(200, kRainy));
  EXPECT_THAT(page(), HasSubstr(">Berlin<"));
  ASSERT_TRUE(read_cache(*session.cache));
  // The zone's city is only a title for the page. The cache keeps the empty name, which marks the
  // place as given by coordinates.
  EXPECT_EQ(read_cache(*session.cache)->place_name, "");
}

TEST_F(WeatherServiceTest, AZoneWithoutACityAsksForAPlaceAndFetchesNothing) {
  session.zone = "UTC";
  start();
  ASSERT_THAT(lines, SizeIs(1));
  EXPECT_THAT(lines[0], HasSubstr("names no city"));
  EXPECT_THAT(page(), HasSubstr("--place"));
  // An hour covers two refresh periods and every retry wait, so no timer may be asking in the
  // background.
  host.advance(1h);
  EXPECT_TRUE(http.urls.empty());
}

TEST_F(WeatherServiceTest, APlaceNotFoundIsSaidOnceAndShownAndNotAskedAgain) {
  WeatherSettings settings;
  settings.place = PlaceSetting{"Atlantis", std::nullopt};
  settings.language = Language::chinese;
  start(settings);
  EXPECT_EQ(http.urls.at(0), geocoder_url("http://geo.test", "Atlantis", Language::chinese));
  // Status 200 without "results" is the geocoder's way to say it found nothing. That is a final
  // answer, not a failure to retry.
  ASSERT_TRUE(http.answer(200, R"({"generationtime_ms":0.09})"));
  ASSERT_THAT(lines, SizeIs(1));
  EXPECT_THAT(lines[0], HasSubstr("\"Atlantis\""));
  EXPECT_THAT(page(), HasSubstr("未找到地点：Atlantis"));
  // Longer than the longest retry wait of 5 minutes and the refresh of 30.
  host.advance(2h);
  EXPECT_THAT(http.urls, SizeIs(1));
}

TEST_F(WeatherServiceTest, TheGeocodersNameIsEscapedOnThePage) {
  start();
  // The name comes from outside and ends up in HTML, so its angle brackets must arrive as
  // entities.
  ASSERT_TRUE(http.answer(200, geocoder_body("<img src=x onerror=alert(1)>")));
  ASSERT_TRUE(http.answer(200, kRainy));
  EXPECT_THAT(page(), HasSubstr("&lt;img src=x onerror=alert(1)&gt;"));
  EXPECT_THAT(page(), Not(HasSubstr("<img")));
}

struct BadAnswer {
  const char* what;
  HttpAnswer answer;
  const char* said;  // part of the line
};

// After a good forecast, each kind of bad answer: one line naming the
// address and the reason, the forecast kept and marked with its time, tried
// again after 10 s, then 20 s, with no second line for the same reason.
TEST(WeatherService, BadAnswersKeepTheLastForecastAndAreSaidOnce) {
  const std::string json = "application/json; charset=utf-8";
  // An HttpAnswer here is status, body, content type and error text. No status means that no reply
  // came; an error text beside status 200 still makes the answer bad. The "streaming error" case
  // has a whole JSON document followed by other text, which must not be read as a good one. The
  // "null" case finds its position in kRainy and edits a second string built from the same codes,
  // so the position fits.
  const BadAnswer cases[] = {
      {"refused", {std::nullopt, "", "", "Could not connect to 127.0.0.1: Connection refused"},
       "Connection refused"},
      {"certificate", {std::nullopt, "", "", "refused its certificate: it is signed by an authority the system does not trust"},
       "certificate"},
      {"HTTP error", {503, "Service Unavailable", "text/plain", ""}, "HTTP 503"},
      {"error object", {400, R"({"error":true,"reason":"Invalid timezone"})", json, ""},
       "HTTP 400, the service says: Invalid timezone"},
      {"error object, keys the other way, status 200",
       {200, R"({"reason":"Minutely API request limit exceeded.","error":true})", json, ""},
       "Minutely API request limit exceeded."},
      {"cut off", {200, kRainy.substr(0, kRainy.size() / 2), json, ""}, "not JSON"},
      {"cut off, as the port says", {200, kRainy.substr(0, 100), json, "Connection reset"},
       "Connection reset"},
      {"streaming error", {200, kRainy + "Unexpected error while streaming data: timeout", json, ""},
       "not JSON"},
      {"garbage", {200, "<html>hello</html>", "text/html", ""}, "not JSON"},
      {"null", {200, forecast_body(61, 63, 3, 71).replace(kRainy.find(":3.4,") + 1, 3, "null"), json, ""},
       "current.temperature_2m is null"},
  };
  for (const BadAnswer& c : cases) {
    SCOPED_TRACE(c.what);
    // A new Rig for each case, so failures, waits and lines don't carry over.
    Rig t;
    t.start_in_berlin();
    // Makes the regular refresh due, which puts out the request that the bad answer is for.
    t.host.advance(WeatherService::kRefresh);
    ASSERT_TRUE(t.http.answer(c.answer));
    ASSERT_THAT(t.lines, SizeIs(1));
    EXPECT_THAT(t.lines[0], HasSubstr(t.http.urls.back()));
    EXPECT_THAT(t.lines[0], HasSubstr(c.said));
    EXPECT_THAT(t.page(), HasSubstr("雨"));
    EXPECT_THAT(t.page(), HasSubstr("as of 14:15"));

    // Counts from here, so the checks don't depend on how many requests the start took.
    const std::size_t asked = t.http.urls.size();
    t.host.advance(10s);
    ASSERT_THAT(t.http.urls, SizeIs(asked + 1));
    // The same failure again: it lengthens the next wait to 20 s but adds no line.
    ASSERT_TRUE(t.http.answer(c.answer));
    EXPECT_THAT(t.lines, SizeIs(1));
    // 19 s is one short of the second wait, so the request must come with the next second and not
    // before.
    t.host.advance(19s);
    EXPECT_THAT(t.http.urls, SizeIs(asked + 1));
    t.host.advance(1s);
    ASSERT_THAT(t.http.urls, SizeIs(asked + 2));
    // Moves the time of day by hand, so the new forecast gets a later stamp than the old one.
    t.now += 40;
    // Code 0 throughout gives 晴, which the rainy forecast didn't have, so the page must come from
    // this answer.
    ASSERT_TRUE(t.http.answer(200, forecast_body(0, 0, 0, 0)));
    EXPECT_THAT(t.page(), Not(HasSubstr("as of")));
    EXPECT_THAT(t.page(), HasSubstr("晴"));
    EXPECT_TRUE(t.host.errors().empty());
  }
}

TEST_F(WeatherServiceTest, TheCacheIsShownAtStartWithItsTimeUntilTheServiceAnswers) {
  const std::int64_t fetched = kNow - 3 * 3600;  // 11:15 in Berlin
  // Name, coordinates and units match what the start will ask for, so the cached snow may be shown
  // before any answer.
  session.cache = write_cache({"Berlin", {52.52437, 13.41053}, Units::metric,
                               *read_forecast(forecast_body(71, 71, 0, 0)).forecast, fetched});
  start();
  EXPECT_THAT(page(), HasSubstr("雪"));
  EXPECT_THAT(page(), HasSubstr("as of 11:15"));
  // The lookup fails here, before a forecast was even asked for. The cached page must outlast that
  // too; lines[0] is the one about the zone's city.
  ASSERT_TRUE(http.answer(HttpAnswer{std::nullopt, "", "", "Could not resolve host: geo.test"}));
  EXPECT_THAT(page(), HasSubstr("as of 11:15"));
  ASSERT_THAT(lines, SizeIs(2));
  EXPECT_THAT(lines[1], HasSubstr("keeping the last forecast"));

  host.advance(10s);
  // The lookup never succeeded, so the retry begins with it and only then asks for the forecast.
  ASSERT_TRUE(http.answer(200, geocoder_body("Berlin")));
  ASSERT_TRUE(http.answer(200, kRainy));
  EXPECT_THAT(page(), HasSubstr("雨"));
  EXPECT_THAT(page(), Not(HasSubstr("雪")));
  EXPECT_THAT(page(), Not(HasSubstr("as of")));
}

TEST(WeatherService, ACacheOfAnotherPlaceOrUnitIsNotShown) {
  const Forecast snowy = *read_forecast(forecast_body(71, 71, 0, 0)).forecast;
  const CachedForecast caches[] = {
      {"Berlin", {52.52437, 13.41053}, Units::imperial, snowy, kNow},  // other units
      {"", {52.52437, 13.41053}, Units::metric, snowy, kNow},           // coordinates chosen then
  };
  // Either mismatch is enough to keep the cache off the first page: Fahrenheit values for a metric
  // page, or an empty name where the place now comes from a city.
  for (const CachedForecast& cached : caches) {
    Rig t;
    t.session.cache = write_cache(cached);
    t.start();
    EXPECT_THAT(t.page(), Not(HasSubstr("雪")));
  }
  // A named place whose lookup lands elsewhere drops the cache at once.
  Rig t;
  t.session.cache = write_cache({"Paris", {48.85, 2.35}, Units::metric, snowy, kNow});
  t.start();
  EXPECT_THAT(t.page(), HasSubstr("雪"));
  // The geocoder answers with another name and other coordinates than the cache has. The snow must
  // go right then, before the forecast arrives, and leave the waiting page.
  ASSERT_TRUE(t.http.answer(200, geocoder_body("Berlin")));
  EXPECT_THAT(t.page(), Not(HasSubstr("雪")));
  EXPECT_THAT(t.page(), HasSubstr("Waiting"));
}

TEST_F(WeatherServiceTest, ADownServiceAtStartGivesAWaitingPageThatFollowsOnceItAnswers) {
  start();
  ASSERT_TRUE(http.answer(200, geocoder_body("Berlin")));
  ASSERT_TRUE(http.answer(HttpAnswer{std::nullopt, "", "", "no answer within 30 s"}));
  EXPECT_THAT(page(), HasSubstr("Waiting"));
  // There is no forecast to fall back on, so the line must not claim that one is kept.
  EXPECT_THAT(lines.back(), Not(HasSubstr("keeping")));
  host.advance(10s);
  // Both later days have code 61, yet 雨 must not appear: the text comes from the current weather
  // or today's.
  ASSERT_TRUE(http.answer(200, forecast_body(2, 2, 61, 61)));
  EXPECT_THAT(page(), HasSubstr("多云"));
  EXPECT_THAT(page(), Not(HasSubstr("雨")));
  EXPECT_THAT(lines.back(), HasSubstr("answers again"));
}

TEST_F(WeatherServiceTest, GoingAwayCancelsTheRequestAndTheTimer) {
  start();
  // Destroys the service while its lookup is still waiting.
  service.reset();
  EXPECT_EQ(http.waiting(), 0u);
  // False means that no request was left to answer. A reply delivered now would call into a
  // destroyed object, and so would a timer in the hour below.
  EXPECT_FALSE(http.answer(200, geocoder_body("Berlin")));
  host.advance(1h);
  EXPECT_THAT(http.urls, SizeIs(1));
}

}  // namespace
}  // namespace velumo::weather

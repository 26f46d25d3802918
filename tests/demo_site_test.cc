// The demo site as its own process, spoken to over plain sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/support/demo_site_run.h"
#include "tests/support/gui_support.h"
#include "tests/support/program.h"
#include "widget/layout.h"

namespace velumo {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;
using Json = nlohmann::ordered_json;
using namespace velumo::testing;

struct Response {
  // It also stays 0 when a connection opened but closed before a complete head arrived.
  int status = 0;                              // 0: no connection
  // A header that comes twice keeps its last value. Looking up a missing one with [] gives an
  // empty string, so a comparison with it simply fails.
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// The body of a chunked answer, decoded; a last chunk cut off is kept as far
// as it came.
std::string dechunked(const std::string& raw) {
  // Each round reads a size line and then that many bytes. For "4\r\nRIFF\r\n0\r\n\r\n" the first
  // round takes "RIFF" and moves on to 9, where the "0" of the closing chunk stands.
  std::string body;
  std::size_t at = 0;
  while (at < raw.size()) {
    const std::size_t line_end = raw.find("\r\n", at);
    if (line_end == std::string::npos) break;
    std::size_t size = 0;
    // Sizes are hexadecimal: "1a" means 26 bytes. Reading stops at the first character that is no
    // hex digit, so an extension after the size does no harm.
    auto [end, error] = std::from_chars(raw.data() + at, raw.data() + line_end, size, 16);
    // Size 0 marks the end of the body; trailer lines after it are ignored.
    if (error != std::errc() || size == 0) break;
    // substr() takes no more than what is left, which is how a chunk cut off in the middle is
    // kept.
    body += raw.substr(line_end + 2, size);
    // Past the line break of the size line, the data, and the line break after the data. After a
    // cut-off chunk this lies beyond the end and the loop stops.
    at = line_end + 2 + size + 2;
  }
  return body;
}

// Sends `request` as it stands to `address`:`port` and reads the answer,
// until the connection closes or `enough` bytes came; from the address
// `from` when one is given.
Response exchange(const char* address, int port, const std::string& request,
                  std::size_t enough = std::string::npos, const char* from = nullptr) {
  Response response;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (from) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, address, &to.sin_addr);
  // A refused connection is an expected outcome here: tests read status 0 as proof that nothing
  // listens at that address and port.
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return response;
  }
  // The limit holds for each wait in recv(). When it runs out recv() returns -1, and the loop
  // below goes on with what has come so far.
  const timeval patience{.tv_sec = 30, .tv_usec = 0};  // an answer that never ends fails the test
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  send(fd, request.data(), request.size(), 0);
  std::string raw;
  char buffer[65536];
  // Tested between reads, so up to one buffer more than `enough` may be returned. The limit is
  // what makes it possible to look at the endless live stream.
  while (raw.size() < enough) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    // 0 is the site closing the connection, a negative number a timeout or an error; both end the
    // reading.
    if (got <= 0) break;
    raw.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  const std::size_t head_end = raw.find("\r\n\r\n");
  if (head_end == std::string::npos) return response;
  // "HTTP/1.1 " is nine characters long, so the three digits of the code start at 9.
  response.status = std::stoi(raw.substr(9, 3));
  // Skips the status line. head_end is where the last header's own line break begins, so the
  // search below still finds an end for that header, and the next step leaves the loop.
  std::size_t line = raw.find("\r\n") + 2;
  while (line < head_end) {
    const std::size_t end = raw.find("\r\n", line);
    const std::string header = raw.substr(line, end - line);
    const std::size_t colon = header.find(':');
    std::string name = header.substr(0, colon);
    // Header names are compared without regard to case in HTTP, so lower case lets tests look them
    // up one way. The cast matters because tolower() is undefined for negative values.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "Content-Type: audio/wav" is stored as "content-type" with the value "audio/wav", without
    // the space after the colon.
    response.headers[name] = header.substr(header.find_first_not_of(' ', colon + 1));
    line = end + 2;
  }
  response.body = raw.substr(head_end + 4);
  // Tests thus see the same body however the site framed it, and still find the header that tells
  // which way it was.
  if (response.headers["transfer-encoding"] == "chunked") response.body = dechunked(response.body);
  return response;
}

// "Connection: close" is essential, because exchange() reads until the site closes; a connection
// kept open would hold it until the timeout. `extra` holds whole header lines, each with its own
// "\r\n".
std::string get(const std::string& path, const std::string& extra = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra + "\r\n";
}

// GoogleTest builds a new fixture for each test, so tests share neither a site process nor its
// state.
class DemoSiteTest : public ::testing::Test {
 protected:
  // Must stay ahead of the two ports: members are initialised in the order of declaration, and the
  // ports are asked of the site.
  DemoSiteRun site;
  const int weather = site.weather_port();
  const int radio = site.radio_port();
};

const std::string kWeatherPage(kWeatherPagePath);

TEST_F(DemoSiteTest, WeatherPageIsUtf8ChineseWithOnlyTheWeatherItShows) {
  Response page = exchange("127.0.0.1", weather, get(kWeatherPage));
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
  EXPECT_THAT(page.body, HasSubstr("<meta charset=\"utf-8\">"));
  EXPECT_THAT(page.body, HasSubstr("\u6674"));        // 晴 shown first
  EXPECT_THAT(page.body, HasSubstr("\u660e\u5929"));  // 明天: a forecast for the days ahead
  // These words are looked for as UTF-8 text. A page that wrote them out would tell a reader of
  // its source several weathers at once.
  for (const char* other :
       {"\u591a\u4e91", "\u96e8", "\u96ea"}) {  // 多云 雨 雪 only as script escapes
    EXPECT_THAT(page.body, Not(HasSubstr(other)));
  }
  EXPECT_THAT(page.body, HasSubstr("setTimeout("));
}

// The page plays the live stream, but ranges are tried on the tune, which has a fixed length.
TEST_F(DemoSiteTest, RadioPagePlaysTheTuneWithRangesForSeeking) {
  Response page = exchange("127.0.0.1", radio, get("/"));
  EXPECT_EQ(page.status, 200);
  EXPECT_THAT(page.body, HasSubstr("<audio id=\"radio\" src=\"/live.wav\" autoplay>"));

  // The whole file is fetched first, as its size and last bytes are what the partial answers are
  // checked against.
  Response tune = exchange("127.0.0.1", radio, get("/tune.wav"));
  EXPECT_EQ(tune.status, 200);
  EXPECT_EQ(tune.headers["content-type"], "audio/wav");
  EXPECT_EQ(tune.headers["accept-ranges"], "bytes");
  EXPECT_THAT(tune.body, StartsWith("RIFF"));

  // Both ends of a range are included, so 8-11 is four bytes. In a WAV file they follow "RIFF" and
  // the four-byte size, and read "WAVE".
  Response part = exchange("127.0.0.1", radio, get("/tune.wav", "Range: bytes=8-11\r\n"));
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, "WAVE");
  // The number after the slash is the size of the whole file, not of the part sent.
  EXPECT_EQ(part.headers["content-range"], "bytes 8-11/" + std::to_string(tune.body.size()));

  // A range without a start counts from the end: the last four bytes.
  Response end = exchange("127.0.0.1", radio, get("/tune.wav", "Range: bytes=-4\r\n"));
  EXPECT_EQ(end.status, 206);
  EXPECT_EQ(end.body, tune.body.substr(tune.body.size() - 4));
}

// A listener of the live stream hears it until the radio goes away, which
// closes its connection; the port refuses while the radio is away and
// serves again afterwards.
TEST(DemoSiteRadioAway, LiveStreamEndsThePortRefusesThenTheRadioIsBack) {
  DemoSiteRun site({"--radio-away-after", "2", "--radio-away-for", "3"});
  const int radio = site.radio_port();

  // No `enough` is given, so this call returns when the site ends the stream. That is how the test
  // waits for the radio to go away, without a sleep of its own.
  Response live = exchange("127.0.0.1", radio, get("/live.wav"));
  EXPECT_EQ(live.status, 200);
  EXPECT_EQ(live.headers["content-type"], "audio/wav");
  EXPECT_EQ(live.headers["transfer-encoding"], "chunked");
  // The size field of the header is filled with ones, since a live stream has no length to state.
  EXPECT_THAT(live.body, HasSubstr("RIFF\xff\xff\xff\xffWAVEfmt "));  // no end told
  // By this measure a second of sound is 44100 bytes, or 352.8 kbit, which agrees with the bitrate
  // of 353 the directory gives.
  EXPECT_GT(live.body.size(), 22050u) << "less than half a second of sound";
  // Must follow the end of the stream at once, while the radio is still away; later it would
  // answer again.
  EXPECT_EQ(exchange("127.0.0.1", radio, get("/")).status, 0) << "the radio answers while away";
  EXPECT_TRUE(pump_until([&] { return exchange("127.0.0.1", radio, get("/")).status == 200; }))
      << "the radio did not come back on its port";
  // The radio's absence must not come from the process ending, so the site is still expected to
  // run.
  EXPECT_TRUE(site.program().running());
}

// One request and the status it must get. The name becomes part of the test's name, so it may hold
// letters and digits but no spaces or dashes.
struct BadRequest {
  const char* name;
  bool to_weather;
  // Sent byte for byte, so it can also be something that is not HTTP.
  std::string request;
  int status;
};

// GoogleTest finds this by the type's namespace and prints the case's name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const BadRequest& c, std::ostream* out) { *out << c.name; }

class BadRequestTest : public DemoSiteTest, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(BadRequestTest, GetsAProperErrorAndNoFile) {
  const BadRequest& c = GetParam();
  Response response = exchange("127.0.0.1", c.to_weather ? weather : radio, c.request);
  EXPECT_EQ(response.status, c.status);
  // "root:" is how /etc/passwd usually begins, so finding it would mean that the path led out of
  // the site to a real file.
  EXPECT_THAT(response.body, Not(HasSubstr("root:")));
  EXPECT_TRUE(site.program().running());
}

// The paths with ".." come plain and percent-encoded, since a check before decoding would miss the
// second. exchange() sends them unchanged, whereas many clients would tidy the path first.
INSTANTIATE_TEST_SUITE_P(
    Requests, BadRequestTest,
    ::testing::Values(
        BadRequest{"UnknownPath", true, get("/weather.php"), 404},
        BadRequest{"DotDotPath", true, get("/../../../../etc/passwd"), 404},
        BadRequest{"EncodedDotDot", false, get("/%2e%2e/%2e%2e/etc/passwd"), 404},
        BadRequest{"RadioPathOnWeatherPort", true, get("/tune.wav"), 404},
        BadRequest{"Post", false,
                   "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                   405},
        BadRequest{"RangePastTheEnd", false, get("/tune.wav", "Range: bytes=99999999-\r\n"), 416},
        BadRequest{"Garbage", true, "HELLO\r\n\r\n", 400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DemoSiteTest, ListensOnLoopbackOnly) {
  // Shows that the site is up, so the refusal in the next check can be put down to the address.
  EXPECT_EQ(exchange("127.0.0.1", weather, get(kWeatherPage)).status, 200);
  EXPECT_EQ(exchange("127.0.0.2", weather, get(kWeatherPage)).status, 0);
}

TEST_F(DemoSiteTest, PortInUseIsSaidClearly) {
  // The fixture's site already holds this weather port, so the second process must give up with
  // exit code 1 and name the address it could not get.
  Program second(VELUMO_DEMO_SITE, {},
                 {"--weather-port", std::to_string(weather), "--radio-port", "0"});
  EXPECT_EQ(second.wait_exit(10s), 1);
  EXPECT_THAT(second.stderr_text(),
              HasSubstr("velumo-demo-site: cannot serve the weather page on 127.0.0.1:" +
                        std::to_string(weather)));
}

// The services Velumo's own pages use, on the site's two ports.

// The keys of a JSON object in the order they came.
std::vector<std::string> keys_of(const Json& object) {
  // This relies on Json being ordered_json, which keeps the order of the text. The plain
  // nlohmann::json sorts its keys, and the checks of order would then say nothing about the
  // answer.
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// The body of `response` as JSON; a body that does not parse fails the test.
Json json_of(const Response& response) {
  // The last argument turns exceptions off: bad text gives a discarded value, which the next line
  // reports together with the body.
  Json body = Json::parse(response.body, nullptr, false);
  EXPECT_FALSE(body.is_discarded()) << "not JSON: " << response.body;
  return body;
}

std::string url_encoded(const std::string& text) {
  std::string out;
  // The text is walked byte by byte. As unsigned char a byte above 127 stays within two hex
  // digits; a signed one would be widened to a negative int.
  for (unsigned char c : text) {
    // Room for "%", two digits and the closing zero.
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02X", c);
    out += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(escape);
  }
  return out;
}

// Velumo's forecast request for Berlin.
const std::string kForecast =
    "/v1/forecast?latitude=52.52&longitude=13.41&current=temperature_2m,weather_code,is_day"
    "&daily=weather_code,temperature_2m_max,temperature_2m_min&forecast_days=3&timezone=auto";

// A site whose weather stays the same for the whole test.
class ServicesTest : public ::testing::Test {
 protected:
  DemoSiteRun site{{"--change-seconds", "3600"}};
  const int weather = site.weather_port();
  const int radio = site.radio_port();
  // Built from the port of this run, so it has to be declared after `radio`. Playlists and
  // directory entries must name exactly this address.
  const std::string live = "http://127.0.0.1:" + std::to_string(radio) + "/live.wav";

  // `unit` goes into the query as it is. The body is printed with a wrong status, because the
  // service puts its reason there.
  Json forecast(const std::string& unit) {
    Response answer = exchange("127.0.0.1", weather, get(kForecast + "&temperature_unit=" + unit));
    EXPECT_EQ(answer.status, 200) << answer.body;
    return json_of(answer);
  }
  // For the directory's JSON answers on the radio port. The status must be 200 even where nothing
  // is found, so callers judge by the body. `from` lets a test ask as another client.
  Json directory(const std::string& path, const char* from = nullptr) {
    Response answer = exchange("127.0.0.1", radio, get(path), std::string::npos, from);
    EXPECT_EQ(answer.status, 200) << path;
    EXPECT_EQ(answer.headers["content-type"], "application/json");
    return json_of(answer);
  }
};

// Turns the text into a day count, so a difference is right across months: from 2024-02-28 to
// 2024-03-01 it is 2 days. Text after the day is ignored.
std::chrono::sys_days date_of(const std::string& text) {
  int year = 0;
  unsigned month = 0, day = 0;
  std::sscanf(text.c_str(), "%d-%u-%u", &year, &month, &day);
  return std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(month),
                                     std::chrono::day(day));
}

TEST_F(ServicesTest, ForecastIsTheDocumentedBodyInTheDocumentedOrder) {
  Response answer = exchange("127.0.0.1", weather, get(kForecast + "&temperature_unit=celsius"));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.headers["content-type"], "application/json; charset=utf-8");
  EXPECT_EQ(answer.headers["transfer-encoding"], "chunked");
  const Json body = json_of(answer);
  // dump() writes without spaces and in the order read, so equality means the site sent neither
  // spaces nor numbers in another form than the library's.
  EXPECT_EQ(answer.body, body.dump()) << "not minified";
  EXPECT_THAT(keys_of(body),
              ElementsAre("latitude", "longitude", "generationtime_ms", "utc_offset_seconds",
                          "timezone", "timezone_abbreviation", "elevation", "current_units",
                          "current", "daily_units", "daily"));
  EXPECT_EQ(body["timezone"], "Europe/Berlin");
  // Berlin is one hour ahead of UTC in winter and two in summer; accepting both lets the test pass
  // all year.
  EXPECT_THAT(body["utc_offset_seconds"].get<int>(), AnyOf(3600, 7200));
  EXPECT_NEAR(body["latitude"].get<double>(), 52.52, 0.1);

  // Comparing the whole text checks the keys, their order and the empty unit of is_day in one go.
  EXPECT_EQ(body["current_units"].dump(),
            R"({"time":"iso8601","interval":"seconds","temperature_2m":"°C",)"
            R"("weather_code":"wmo code","is_day":""})");
  EXPECT_EQ(body["daily_units"].dump(),
            R"({"time":"iso8601","weather_code":"wmo code","temperature_2m_max":"°C",)"
            R"("temperature_2m_min":"°C"})");
  const Json& current = body["current"];
  EXPECT_THAT(keys_of(current),
              ElementsAre("time", "interval", "temperature_2m", "weather_code", "is_day"));
  // The minutes fall on quarter hours, in step with the interval of 900 seconds.
  EXPECT_THAT(current["time"].get<std::string>(),
              MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:(00|15|30|45)"));
  EXPECT_EQ(current["interval"], 900);
  EXPECT_THAT(current["is_day"].get<int>(), AnyOf(0, 1));
  EXPECT_EQ(current["weather_code"], 0) << "the first weather of the demo is sunny";

  const Json& daily = body["daily"];
  EXPECT_THAT(keys_of(daily),
              ElementsAre("time", "weather_code", "temperature_2m_max", "temperature_2m_min"));
  // An assertion that stops the test, since the loop below reads three days by index.
  ASSERT_EQ(daily["time"].size(), 3u);
  // The first ten characters of "2024-05-01T12:15" are its date. Both times are the place's local
  // ones, so this holds near midnight too.
  EXPECT_EQ(daily["time"][0], current["time"].get<std::string>().substr(0, 10))
      << "day 0 is the place's today";
  for (std::size_t day = 0; day < 3; ++day) {
    // Day 0 has no day before it to compare with. Later days must follow without a gap and bring
    // another weather than today's.
    if (day > 0) {
      EXPECT_EQ(date_of(daily["time"][day]) - date_of(daily["time"][day - 1]),
                std::chrono::days(1));
      EXPECT_NE(daily["weather_code"][day], daily["weather_code"][0]) << "day " << day;
    }
    EXPECT_LT(daily["temperature_2m_min"][day].get<double>(),
              daily["temperature_2m_max"][day].get<double>());
  }
  // The forecast for today and the current weather must agree, as both are shown side by side.
  EXPECT_EQ(daily["weather_code"][0], current["weather_code"]);
}

TEST_F(ServicesTest, FahrenheitGivesTheSameWeatherInDegreesFahrenheit) {
  // Two separate requests can be compared because the fixture's site does not change its weather
  // between them.
  const Json celsius = forecast("celsius");
  const Json fahrenheit = forecast("fahrenheit");
  EXPECT_EQ(fahrenheit["current_units"]["temperature_2m"], "°F");
  EXPECT_EQ(fahrenheit["daily_units"]["temperature_2m_max"], "°F");
  EXPECT_EQ(fahrenheit["daily_units"]["temperature_2m_min"], "°F");
  auto same = [](const Json& c, const Json& f) {
    // The tolerance leaves room for rounding: 21.3 °C is 70.34 °F, which may be given as 70.3.
    EXPECT_NEAR(f.get<double>(), c.get<double>() * 9 / 5 + 32, 0.11);
  };
  same(celsius["current"]["temperature_2m"], fahrenheit["current"]["temperature_2m"]);
  for (const char* key : {"temperature_2m_max", "temperature_2m_min"}) {
    for (std::size_t day = 0; day < 3; ++day)
      same(celsius["daily"][key][day], fahrenheit["daily"][key][day]);
  }
  EXPECT_EQ(fahrenheit["current"]["weather_code"], celsius["current"]["weather_code"]);
}

// `query` is what follows "/v1/forecast?", already percent-encoded. `reason` must match the answer
// to the letter.
struct ForecastError {
  const char* name;
  std::string query;
  std::string reason;
};

void PrintTo(const ForecastError& c, std::ostream* out) { *out << c.name; }

class ForecastErrorTest : public ServicesTest,
                          public ::testing::WithParamInterface<ForecastError> {};

TEST_P(ForecastErrorTest, IsRefusedWithTheServicesReason) {
  Response answer = exchange("127.0.0.1", weather, get("/v1/forecast?" + GetParam().query));
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.headers["content-type"], "application/json; charset=utf-8");
  const Json body = json_of(answer);
  EXPECT_EQ(body["error"], true);
  EXPECT_EQ(body["reason"], GetParam().reason);
  EXPECT_TRUE(site.program().running());
}

// Coordinates are repeated as decimal numbers, so 91 comes back as 91.0, while the count of days
// stays 17. In the zones "%2F" decodes to a slash: a zone that looks like a file path gets the
// same plain refusal as an unknown one.
INSTANTIATE_TEST_SUITE_P(
    Queries, ForecastErrorTest,
    ::testing::Values(
        ForecastError{"LatitudeOutOfRange", "latitude=91&longitude=13.41",
                      "Latitude must be in range of -90 to 90°. Given: 91.0."},
        ForecastError{"LongitudeOutOfRange", "latitude=52.5&longitude=-181.5",
                      "Longitude must be in range of -180 to 180°. Given: -181.5."},
        ForecastError{"NoLongitude", "latitude=52.5&current=temperature_2m",
                      "Parameter 'latitude' and 'longitude' must have the same number of "
                      "elements"},
        ForecastError{"LatitudeNotANumber", "latitude=north&longitude=13.41",
                      "Cannot initialize Float from invalid String value north for key latitude"},
        ForecastError{"TooManyDays", "latitude=52.5&longitude=13.4&forecast_days=17",
                      "Forecast days is invalid. Allowed range 0 to 16. Given 17."},
        ForecastError{"UnknownZone", "latitude=52.5&longitude=13.4&timezone=Mars%2FOlympus",
                      "Invalid timezone"},
        ForecastError{"ZoneAsAFilePath",
                      "latitude=52.5&longitude=13.4&timezone=..%2F..%2F..%2Fetc%2Fpasswd",
                      "Invalid timezone"},
        ForecastError{"UnknownUnit", "latitude=52.5&longitude=13.4&temperature_unit=kelvin",
                      "Cannot initialize TemperatureUnit from invalid String value kelvin for "
                      "key temperature_unit"},
        ForecastError{"UnknownVariable",
                      "latitude=52.5&longitude=13.4&current=temperature_2m,humidity",
                      "Cannot initialize ForecastVariable from invalid String value humidity "
                      "for key current"}),
    [](const auto& info) { return std::string(info.param.name); });

// The weather clock starts at the first request: the forecast and the page
// read it and so agree, whenever either is asked for.
TEST(DemoSiteWeatherClock, ForecastAndWidgetPageTellTheSameWeatherAsItChanges) {
  DemoSiteRun site({"--change-seconds", "1"});
  // The page gives the weather as a Chinese word and the forecast as a number; this table ties the
  // two together.
  const std::map<std::string, int> kCodeOfWord{
      {"\u6674", 0}, {"\u591a\u4e91", 2}, {"\u5c0f\u96e8", 61}, {"\u5c0f\u96ea", 71}};
  const std::string forecast_request = get(kForecast);
  auto code_now = [&] {
    const Json body = json_of(exchange("127.0.0.1", site.weather_port(), forecast_request));
    return body["current"]["weather_code"].get<int>();
  };
  auto word_now = [&] {
    const std::string page = exchange("127.0.0.1", site.weather_port(), get(kWeatherPage)).body;
    const std::string label = "id=\"today\">";
    const std::size_t at = page.find(label) + label.size();
    return page.substr(at, page.find('<', at) - at);
  };
  // Has to be the first request to this site, since that is what starts the clock.
  const int first = code_now();
  EXPECT_EQ(first, 0) << "the clock starts at the first request, with the sunny weather";
  std::set<int> seen;
  pump_until(
      [&] {
        // The word is read between two readings of the code. If both codes agree, the word belongs
        // to that weather; if the weather changed meanwhile, the round is dropped and the next one
        // tries again.
        const int before = code_now();
        const std::string word = word_now();
        if (code_now() == before) {  // no change while the page was asked for
          auto shown = kCodeOfWord.find(word);
          EXPECT_NE(shown, kCodeOfWord.end()) << word;
          // An unknown word has already failed the test above; this guard keeps the end iterator
          // from being read.
          if (shown != kCodeOfWord.end()) {
            EXPECT_EQ(shown->second, before) << word;
          }
          seen.insert(before);
        }
        // Ends as soon as the four weathers have been seen, or at the first failure, so a broken
        // site does not cost the full 30 seconds.
        return seen.size() == kCodeOfWord.size() || ::testing::Test::HasFailure();
      },
      30s);
  // A std::set is sorted, so this is ascending order and not the order in which the weathers came.
  EXPECT_THAT(seen, ElementsAre(0, 2, 61, 71));
}

// `text` is plain and is encoded when the request is built. `found` and `country` are expected in
// the language asked for.
struct PlaceSearch {
  const char* name;
  std::string text;
  const char* language;
  std::string found;  // "": nothing
  std::string country;
  std::string timezone;
};

void PrintTo(const PlaceSearch& c, std::ostream* out) { *out << c.name; }

class PlaceSearchTest : public ServicesTest, public ::testing::WithParamInterface<PlaceSearch> {};

TEST_P(PlaceSearchTest, FindsWhatTheGeocoderWould) {
  const PlaceSearch& c = GetParam();
  Response answer = exchange("127.0.0.1", weather,
                             get("/v1/search?name=" + url_encoded(c.text) +
                                 "&count=1&language=" + c.language + "&format=json"));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.headers["content-type"], "application/json; charset=utf-8");
  const Json body = json_of(answer);
  if (c.found.empty()) {
    // When nothing matches, the "results" key is left out altogether instead of holding an empty
    // list.
    EXPECT_THAT(keys_of(body), ElementsAre("generationtime_ms"));
    return;
  }
  EXPECT_THAT(keys_of(body), ElementsAre("results", "generationtime_ms"));
  // Must stop the test on a mismatch, as the next line takes the first element.
  ASSERT_EQ(body["results"].size(), 1u);
  const Json& place = body["results"][0];
  EXPECT_EQ(place["name"], c.found);
  EXPECT_EQ(place["country"], c.country);
  EXPECT_EQ(place["timezone"], c.timezone);
  EXPECT_THAT(keys_of(place),
              ElementsAre("id", "name", "latitude", "longitude", "elevation", "feature_code",
                          "country_code", "timezone", "population", "country", "admin1"));
}

// The cases mark out the matching rules: three letters such as "ber" match the beginning of a
// name, two need the whole name, and one finds nothing. A country after the comma must fit, so
// "Paris, Japan" is empty.
INSTANTIATE_TEST_SUITE_P(
    Names, PlaceSearchTest,
    ::testing::Values(
        PlaceSearch{"WholeName", "Berlin", "en", "Berlin", "Germany", "Europe/Berlin"},
        PlaceSearch{"BeginningInAnyCaseInChinese", "ber", "zh", "\u67cf\u6797", "\u5fb7\u56fd",
                    "Europe/Berlin"},
        PlaceSearch{"ChineseNameInEnglish", "\u5317\u4eac", "en", "Beijing", "China",
                    "Asia/Shanghai"},
        PlaceSearch{"ChineseNameInChinese", "\u4e0a\u6d77", "zh", "\u4e0a\u6d77", "\u4e2d\u56fd",
                    "Asia/Shanghai"},
        PlaceSearch{"NameWithASpace", "New York", "en", "New York", "United States",
                    "America/New_York"},
        PlaceSearch{"NameAndCountry", "Paris, France", "en", "Paris", "France", "Europe/Paris"},
        PlaceSearch{"NameAndAnotherCountry", "Paris, Japan", "en", "", "", ""},
        PlaceSearch{"TwoLettersMatchOnlyAWholeName", "Be", "en", "", "", ""},
        PlaceSearch{"OneLetter", "B", "zh", "", "", ""},
        PlaceSearch{"UnknownPlace", "Atlantis", "zh", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServicesTest, GeocoderGivesTheLargestFirstAndRefusesABadCount) {
  // "Ber" fits both Berlin and Bern, and count=2 lets both through, so their order can be seen.
  const Json two =
      json_of(exchange("127.0.0.1", weather, get("/v1/search?name=Ber&count=2&format=json")));
  ASSERT_EQ(two["results"].size(), 2u);
  EXPECT_EQ(two["results"][0]["name"], "Berlin");
  EXPECT_EQ(two["results"][1]["name"], "Bern");
  EXPECT_NEAR(two["results"][0]["latitude"].get<double>(), 52.52437, 1e-6);

  // 0 and 101 lie just outside the allowed 1 to 100, and "ten" is no number; the three get the
  // same reason.
  for (const char* count : {"0", "101", "ten"}) {
    Response answer =
        exchange("127.0.0.1", weather, get(std::string("/v1/search?name=Berlin&count=") + count));
    EXPECT_EQ(answer.status, 400) << count;
    EXPECT_EQ(answer.body,
              R"({"error":true,"reason":"Parameter count must be between 1 and 100."})");
  }
}

TEST_F(ServicesTest, PlaylistsListTheLiveStreamAtItsRealAddress) {
  Response pls = exchange("127.0.0.1", radio, get("/stream.pls"));
  EXPECT_EQ(pls.status, 200);
  EXPECT_EQ(pls.headers["content-type"], "audio/x-scpls");
  // The length of -1 marks a stream without an end. The M3U list below says the same in its EXTINF
  // line.
  EXPECT_EQ(pls.body, "[playlist]\nNumberOfEntries=1\nFile1=" + live +
                          "\nTitle1=Velumo Demo Radio\nLength1=-1\nVersion=2\n");

  Response m3u = exchange("127.0.0.1", radio, get("/stream.m3u"));
  EXPECT_EQ(m3u.status, 200);
  EXPECT_EQ(m3u.headers["content-type"], "audio/x-mpegurl");
  EXPECT_EQ(m3u.body, "#EXTM3U\n#EXTINF:-1,Velumo Demo Radio\n" + live + "\n");

  // Stops after about 4096 bytes, because this stream has no end to wait for while the radio is
  // on.
  Response stream = exchange("127.0.0.1", radio, get("/live.wav"), 4096);
  EXPECT_EQ(stream.status, 200);
  EXPECT_EQ(stream.headers["content-type"], "audio/wav");
  EXPECT_THAT(stream.body, StartsWith("RIFF"));
}

// Velumo's search by a name, as it asks for it: the live stream's station
// comes first, with the fields Velumo reads, and what it names is served.
TEST_F(ServicesTest, DirectoryGivesVelumosSearchTheLiveStationFirst) {
  // The old station has more clicks than the live one, so in this order it would come first;
  // hidebroken=true is what puts the live station at the top.
  const Json found = directory(
      "/json/stations/search?name=Velumo%20Demo%20Radio&hidebroken=true&order=clickcount"
      "&reverse=true&limit=10");
  ASSERT_FALSE(found.empty());
  const Json& station = found[0];
  EXPECT_EQ(station["name"], "Velumo Demo Radio");
  // `url` is the playlist a station publishes, while `url_resolved` is the stream that the
  // playlist leads to.
  EXPECT_EQ(station["url"], "http://127.0.0.1:" + std::to_string(radio) + "/stream.pls");
  EXPECT_EQ(station["url_resolved"], live);
  EXPECT_EQ(station["codec"], "WAV");
  EXPECT_EQ(station["bitrate"], 353);
  EXPECT_EQ(station["hls"], 0);
  EXPECT_EQ(station["lastcheckok"], 1);
  EXPECT_EQ(station["country"], "China");
  EXPECT_THAT(station["stationuuid"].get<std::string>(), MatchesRegex("[0-9a-f-]{36}"));
  for (const char* key : {"homepage", "favicon", "tags", "countrycode", "clickcount", "votes"})
    EXPECT_TRUE(station.contains(key)) << key;

  Response stream = exchange("127.0.0.1", radio, get("/live.wav"), 4096);
  EXPECT_EQ(stream.status, 200);
  EXPECT_THAT(stream.body, StartsWith("RIFF"));
  // The station the checkers no longer hear is really gone.
  const Json all = directory("/json/stations/search?name=old%20server");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["lastcheckok"], 0);
  const std::string gone = all[0]["url_resolved"];
  EXPECT_EQ(exchange("127.0.0.1", radio, get(gone.substr(gone.find('/', 7)))).status, 404);
}

// `found` lists the station names in the order expected.
struct StationSearch {
  const char* name;
  std::string query;  // after /json/stations/search?
  std::vector<std::string> found;
};

void PrintTo(const StationSearch& c, std::ostream* out) { *out << c.name; }

class StationSearchTest : public ServicesTest,
                          public ::testing::WithParamInterface<StationSearch> {};

TEST_P(StationSearchTest, FindsWhatTheDirectoryWouldInItsOrder) {
  std::vector<std::string> names;
  for (const Json& station : directory("/json/stations/search?" + GetParam().query))
    names.push_back(station["name"]);
  // Comparing whole vectors checks the order and that no further station came along.
  EXPECT_EQ(names, GetParam().found);
}

// The three names are chosen to overlap: each contains "Velumo Demo Radio", so a search by part of
// a name finds them all and just nameExact singles out the live station.
const std::string kLive = "Velumo Demo Radio";
const std::string kGone = "Velumo Demo Radio (old server)";
const std::string kClassic = "Classic Velumo Demo Radio";
const std::string kLiveByName = "/json/stations/search?name=Velumo%20Demo%20Radio&nameExact=true";

// Several cases fix the order of the steps. Broken stations go before the limit is applied: the
// most clicked one is broken, yet limit=1 still gives the live one. Likewise offset=1 counts in
// the sorted list, Classic, live, old, and gives the live one.
INSTANTIATE_TEST_SUITE_P(
    Queries, StationSearchTest,
    ::testing::Values(
        StationSearch{"ByNameFirst", "name=velumo%20demo%20radio", {kClassic, kLive, kGone}},
        StationSearch{"AnyPartInAnyCase", "name=O%20rAD", {kClassic, kLive, kGone}},
        StationSearch{"MostClickedFirst",
                      "name=demo&order=clickcount&reverse=true",
                      {kGone, kLive, kClassic}},
        StationSearch{"LeastClickedFirst", "name=demo&order=clickcount", {kClassic, kLive, kGone}},
        StationSearch{"BrokenHidden", "name=demo&hidebroken=true", {kClassic, kLive}},
        StationSearch{
            "BrokenShownWhenNotHidden", "name=demo&hidebroken=false", {kClassic, kLive, kGone}},
        StationSearch{"MostClickedThatWorks",
                      "name=demo&hidebroken=true&order=clickcount&reverse=true&limit=1",
                      {kLive}},
        StationSearch{"Offset", "name=demo&offset=1&limit=1", {kLive}},
        StationSearch{"ExactName", "name=velumo%20demo%20radio&nameExact=true", {kLive}},
        StationSearch{"ByVotes", "name=demo&order=votes&reverse=true", {kGone, kLive, kClassic}},
        StationSearch{"UnknownName", "name=jazz&hidebroken=true", {}},
        StationSearch{"NoneAsked", "name=demo&limit=0", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServicesTest, DirectoryListsItsServerAndFindsAStationById) {
  EXPECT_EQ(directory("/json/servers").dump(), R"([{"ip":"127.0.0.1","name":"localhost"}])");
  const Json live_station = directory(kLiveByName)[0];
  const std::string uuid = live_station["stationuuid"];
  const Json by_id = directory("/json/stations/byuuid/" + uuid);
  ASSERT_EQ(by_id.size(), 1u);
  // The lookup by id must give the same object as the search, field for field.
  EXPECT_EQ(by_id[0], live_station);
  // An unknown id is no error: the status is 200 and the list is empty.
  EXPECT_THAT(directory("/json/stations/byuuid/no-such-station"), IsEmpty());
}

TEST_F(ServicesTest, DirectoryCountsAClickOncePerAddressAndDay) {
  const Json station = directory(kLiveByName)[0];
  const std::string uuid = station["stationuuid"];
  // The site starts with a count of its own, so the test compares with this number and not with a
  // fixed one.
  const int before = station["clickcount"];
  // Asks the directory anew at each call. The plain return type copies the number out of the
  // answer, which is gone once the lambda returns.
  auto clickcount = [&] { return directory(kLiveByName)[0]["clickcount"]; };

  const Json click = directory("/json/url/" + uuid);
  // "ok" is the text "true" and not a JSON boolean; comparing the dumped text would show the
  // difference, as well as another order of keys.
  EXPECT_EQ(click.dump(), Json({{"ok", "true"},
                                {"message", "retrieved station url"},
                                {"stationuuid", uuid},
                                {"name", "Velumo Demo Radio"},
                                {"url", live}})
                              .dump());
  EXPECT_EQ(clickcount(), before + 1);
  // The answer is not looked at, because what matters is that the count below stays put.
  directory("/json/url/" + uuid);
  EXPECT_EQ(clickcount(), before + 1) << "a second click from the same address counted";
  // Comes from another loopback address, which the directory takes for a different listener.
  directory("/json/url/" + uuid, "127.0.0.2");
  EXPECT_EQ(clickcount(), before + 2) << "a click from another address was not counted";

  // For an unknown station the refusal is in the body, as the text "false", while the status
  // remains 200. The count must not move.
  EXPECT_EQ(directory("/json/url/no-such-station")["ok"], "false");
  EXPECT_EQ(clickcount(), before + 2);
}

}  // namespace
}  // namespace velumo

// The demo site as its own process, spoken to over plain sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/demo_site_run.h"
#include "tests/support/gui_support.h"
#include "tests/support/program.h"
#include "widget/layout.h"

namespace velumo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using namespace velumo::testing;

// What exchange() makes of an answer. It keeps its defaults until a whole head has arrived, so a
// test can tell a refused port by status 0.
struct Response {
  int status = 0;                              // 0: no connection
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// Sends `request` as it stands to `address`:`port` and reads the answer.
Response exchange(const char* address, int port, const std::string& request) {
  // Returned untouched when the connection is refused or no full head arrives; callers compare
  // status with 0 instead of catching an error.
  Response response;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, address, &to.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return response;
  }
  const timeval patience{.tv_sec = 30, .tv_usec = 0};  // an answer that never ends fails the test
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  send(fd, request.data(), request.size(), 0);
  std::string raw;
  char buffer[65536];
  // Zero from recv means the peer has closed, which is the normal end, so requests have to ask for
  // a close. A negative result, a timeout included, also stops the reading, and what came in until
  // then is still parsed.
  while (ssize_t got = recv(fd, buffer, sizeof buffer, 0)) {
    if (got < 0) break;
    raw.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  const std::size_t head_end = raw.find("\r\n\r\n");
  if (head_end == std::string::npos) return response;
  // The code stands after the nine characters of "HTTP/1.1 ": in "HTTP/1.1 404 Not Found"
  // characters 9 to 11 are 404.
  response.status = std::stoi(raw.substr(9, 3));
  // Starts behind the status line. The last header ends exactly at head_end, so the step past its
  // line break lands at head_end + 2 and ends the loop.
  std::size_t line = raw.find("\r\n") + 2;
  while (line < head_end) {
    const std::size_t end = raw.find("\r\n", line);
    const std::string header = raw.substr(line, end - line);
    const std::size_t colon = header.find(':');
    std::string name = header.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "Content-Type: audio/wav" is stored as "audio/wav" under "content-type". A header sent twice
    // keeps its last value.
    response.headers[name] = header.substr(header.find_first_not_of(' ', colon + 1));
    line = end + 2;
  }
  // The body stays as it came over the wire: with a chunked answer the chunk size lines are still
  // in it.
  response.body = raw.substr(head_end + 4);
  return response;
}

// `extra` holds whole header lines, each with its own line break, because the blank line that ends
// the head follows directly. "Connection: close" is needed since exchange() reads until the server
// hangs up.
std::string get(const std::string& path, const std::string& extra = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra + "\r\n";
}

class DemoSiteTest : public ::testing::Test {
 protected:
  // Declared before the ports, which are read from it as the members are initialised in order.
  // Each test gets a site process of its own.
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
  for (const char* other :
       {"\u591a\u4e91", "\u96e8", "\u96ea"}) {  // 多云 雨 雪 only as script escapes
    EXPECT_THAT(page.body, Not(HasSubstr(other)));
  }
  EXPECT_THAT(page.body, HasSubstr("setInterval("));
}

TEST_F(DemoSiteTest, RadioPagePlaysTheTuneWithRangesForSeeking) {
  Response page = exchange("127.0.0.1", radio, get("/"));
  EXPECT_EQ(page.status, 200);
  EXPECT_THAT(page.body, HasSubstr("<audio id=\"radio\" src=\"/live.wav\" autoplay>"));

  // The whole tune is fetched first: its size and its last bytes are the measure for the partial
  // answers below.
  Response tune = exchange("127.0.0.1", radio, get("/tune.wav"));
  EXPECT_EQ(tune.status, 200);
  EXPECT_EQ(tune.headers["content-type"], "audio/wav");
  EXPECT_EQ(tune.headers["accept-ranges"], "bytes");
  EXPECT_THAT(tune.body, StartsWith("RIFF"));

  // Both ends of a range count, so 8-11 is four bytes. In a RIFF file they follow the 4-byte tag
  // and the 4-byte size and read "WAVE".
  Response part = exchange("127.0.0.1", radio, get("/tune.wav", "Range: bytes=8-11\r\n"));
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, "WAVE");
  EXPECT_EQ(part.headers["content-range"], "bytes 8-11/" + std::to_string(tune.body.size()));

  // A range without a start asks for that many bytes from the end.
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

  // Returns only once the radio has closed the stream, so the next request falls into the time it
  // is away. The order of these steps matters.
  Response live = exchange("127.0.0.1", radio, get("/live.wav"));
  EXPECT_EQ(live.status, 200);
  EXPECT_EQ(live.headers["content-type"], "audio/wav");
  EXPECT_EQ(live.headers["transfer-encoding"], "chunked");
  // A search within the body, not a check of its start, since the first chunk's size line comes
  // before "RIFF".
  EXPECT_THAT(live.body, HasSubstr("RIFF\xff\xff\xff\xffWAVEfmt "));  // no end told
  EXPECT_GT(live.body.size(), 22050u) << "less than half a second of sound";
  EXPECT_EQ(exchange("127.0.0.1", radio, get("/")).status, 0) << "the radio answers while away";
  // Asks again and again, because the port refuses until the radio is back.
  EXPECT_TRUE(pump_until([&] { return exchange("127.0.0.1", radio, get("/")).status == 200; }))
      << "the radio did not come back on its port";
  EXPECT_TRUE(site.program().running());
}

// One row of the table below. The request is the raw text to send, so a row can hold something
// that is not HTTP.
struct BadRequest {
  // Becomes the end of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  bool to_weather;
  std::string request;
  int status;
};

// GoogleTest finds this by argument lookup and prints the row's name in messages; without it the
// struct would be shown as raw bytes.
void PrintTo(const BadRequest& c, std::ostream* out) { *out << c.name; }

class BadRequestTest : public DemoSiteTest, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(BadRequestTest, GetsAProperErrorAndNoFile) {
  const BadRequest& c = GetParam();
  Response response = exchange("127.0.0.1", c.to_weather ? weather : radio, c.request);
  EXPECT_EQ(response.status, c.status);
  // "root:" would show that the password file was served to one of the requests that climb out of
  // the site.
  EXPECT_THAT(response.body, Not(HasSubstr("root:")));
  EXPECT_TRUE(site.program().running());
}

// exchange() sends paths unchanged, so the dots reach the server as written. The row with the
// tune's path on the weather port checks that each port serves its own pages only.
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
  EXPECT_EQ(exchange("127.0.0.1", weather, get(kWeatherPage)).status, 200);
  EXPECT_EQ(exchange("127.0.0.2", weather, get(kWeatherPage)).status, 0);
}

// The fixture's site already holds the weather port. The second one gets port 0 for the radio, so
// only the weather port can clash.
TEST_F(DemoSiteTest, PortInUseIsSaidClearly) {
  Program second(VELUMO_DEMO_SITE, {},
                 {"--weather-port", std::to_string(weather), "--radio-port", "0"});
  EXPECT_EQ(second.wait_exit(10s), 1);
  EXPECT_THAT(second.stderr_text(),
              HasSubstr("velumo-demo-site: cannot serve the weather page on 127.0.0.1:" +
                        std::to_string(weather)));
}

}  // namespace
}  // namespace velumo

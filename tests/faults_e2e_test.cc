// What the program does when pages, servers, the engine or the picture files
// misbehave: it says what went wrong, keeps running, stays closable and keeps
// the last good backdrop.
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/support/jpeg_fixtures.h"
#include "tests/support/process_stats.h"
#include "tests/support/velumo_fixture.h"

namespace velumo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace velumo::testing;
namespace fs = std::filesystem;

struct FaultyPage {
  const char* name;
  std::function<TestPage()> page;
  std::string backdrop;  // what shows once the page has had its chance
};

void PrintTo(const FaultyPage& c, std::ostream* out) { *out << c.name; }

class FaultyPageTest : public VelumoTest, public ::testing::WithParamInterface<FaultyPage> {};

TEST_P(FaultyPageTest, KeepsRunningAndClosesCleanly) {
  weather->serve(kWeatherPath, GetParam().page());
  start();
  if (GetParam().backdrop == "default_backdrop") {
    pump_for(6s);
    EXPECT_EQ(backdrop(), "default_backdrop");
  } else {
    // The engine takes about 20 s for the 20 MB page on an idle two-core
    // machine and more than 40 s with one core busy elsewhere.
    EXPECT_TRUE(backdrop_becomes(GetParam().backdrop, 120s)) << "shows: " << backdrop();
  }
  EXPECT_TRUE(velumo->running());
  // A spinning wait would use a whole core; the program waits asleep.
  const double cpu_after = cpu_seconds(velumo->pid());
  pump_for(3s);
  EXPECT_LT(cpu_seconds(velumo->pid()) - cpu_after, 1.5) << "the program spins";
  EXPECT_EQ(close(), 0);
  EXPECT_THAT(velumo->stderr_text(), Not(HasSubstr("unknown reason")));
}

std::string repeated(const std::string& piece, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, FaultyPageTest,
    ::testing::Values(
        FaultyPage{"ServerError500",
                   [] { return TestPage{.body = weather_page(kSunny), .status = 500}; }, "sunny"},
        FaultyPage{"EmptyBody", [] { return TestPage{.body = ""}; }, "default_backdrop"},
        FaultyPage{"TwentyMegabytes",
                   [] {
                     return TestPage{.body =
                                         "<html><body>" +
                                         repeated("<p>\u9634 18\u00b0 lorem ipsum</p>", 20 << 20) +
                                         "<p>\u96ea</p></body></html>"};
                   },
                   "snowy"},
        FaultyPage{"GbkWithDeclaredCharset",
                   [] {
                     return TestPage{
                         .content_type = "text/html; charset=gbk",
                         .body =
                             "<html><head><meta charset=\"gbk\"></head>"
                             "<body>\xb1\xb1\xbe\xa9 \xc7\xe7</body></html>"};  // 北京 晴
                   },
                   "sunny"},
        FaultyPage{"Xhtml",
                   [] {
                     return TestPage{.content_type = "application/xhtml+xml",
                                     .body =
                                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html "
                                         "xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>"
                                         "\u96ea</p></body></html>"};
                   },
                   "default_backdrop"},  // its root is "html": no element named "HTML"
        FaultyPage{"ReloadsItselfEvery300ms",
                   [] {
                     return TestPage{
                         .body = weather_page(kSunny) +
                                 "<script>setTimeout(() => location.reload(), 300);</script>"};
                   },
                   "sunny"},
        FaultyPage{"ScriptThatNeverEnds",
                   [] {
                     return TestPage{.body =
                                         "<html><body><p>\u6674</p><script>for (;;) {}</script>"};
                   },
                   "default_backdrop"},
        FaultyPage{"ServerNeverAnswers",
                   [] { return TestPage{.body = weather_page(kSunny), .delay = -1ms}; },
                   "default_backdrop"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadioTest, EngineProcessKilledIsSaidAndTheRadioComesBack) {
  serve_radio("tone.ogg", "audio/ogg");
  start();
  ASSERT_TRUE(heard_within(5s));
  int killed = 0;
  for (pid_t pid : process_tree(velumo->pid())) {
    if (command_name(pid).starts_with("WebKitWebProces")) killed += kill(pid, SIGKILL) == 0;
  }
  ASSERT_GT(killed, 0) << "no engine process found";
  EXPECT_TRUE(pump_until(
      [&] {
        return velumo->stderr_text().find("crashed; loading the page again") != std::string::npos;
      },
      5s))
      << velumo->stderr_text();
  EXPECT_TRUE(velumo->running());
  pump_for(500ms);
  EXPECT_TRUE(heard_within(10s)) << "the radio did not come back";
  // One load at a time: the engine's reload, and no second one from the radio watch.
  EXPECT_EQ(radio->requests("/"), 2);
  EXPECT_EQ(close(), 0);
}

struct BadPicture {
  const char* name;
  std::function<std::vector<std::byte>()> bytes;
  std::string reason;
};

void PrintTo(const BadPicture& c, std::ostream* out) { *out << c.name; }

std::vector<std::byte> asset(const std::string& name) {
  std::ifstream in(kAssets + "/" + name, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return {data, data + text.size()};
}

// The snowy picture with its frame header claiming 60000 x 60000 pixels.
std::vector<std::byte> huge_claim() { return claiming_size(asset("snowy.jpg"), 60000); }

class BadPictureTest : public VelumoTest, public ::testing::WithParamInterface<BadPicture> {};

TEST_P(BadPictureTest, OneClearLineAndTheLastGoodBackdropStays) {
  TempDir dir;
  const std::string program = dir.file("velumo");
  fs::copy_file(kProgram, program);
  for (const char* name : {"sunny.jpg", "rain.jpg", "rainy.jpg"})
    fs::copy_file(kAssets + "/" + name, dir.file(name));
  write_file(dir.file("snowy.jpg"), GetParam().bytes());
  // Sunny first; snow, whose picture is bad, after 4 s.
  weather->serve(kWeatherPath, {.body = weather_page(kSunny, {{4, kSnowEscaped}})});
  start(program);
  EXPECT_TRUE(backdrop_becomes("sunny", kSceneWithin));
  const std::string line =
      "velumo: loading picture " + dir.file("snowy.jpg") + ": " + GetParam().reason;
  EXPECT_TRUE(pump_until([&] { return velumo->stderr_text().find(line) != std::string::npos; },
                         kSceneWithin))
      << velumo->stderr_text();
  EXPECT_EQ(backdrop(), "sunny");
  EXPECT_TRUE(velumo->running());
  EXPECT_LT(peak_mib(velumo->pid()), 600) << "MiB at the most";
  EXPECT_EQ(close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadPictureTest,
    ::testing::Values(
        BadPicture{"Empty", [] { return std::vector<std::byte>{}; }, "the file is empty\n"},
        BadPicture{"Corrupt",
                   [] {
                     std::vector<std::byte> bytes = asset("snowy.jpg");
                     for (std::size_t i = 2; i < 600 && i < bytes.size(); ++i)
                       bytes[i] = std::byte{0x5A};
                     return bytes;
                   },
                   "Error interpreting JPEG image file"},
        BadPicture{"CutOff",
                   [] {
                     std::vector<std::byte> bytes = asset("snowy.jpg");
                     bytes.resize(bytes.size() / 2);
                     return bytes;
                   },
                   "the JPEG picture is cut off before its end\n"},
        BadPicture{"ClaimsSixtyThousandPixelsSquare", huge_claim,
                   "the picture claims 60000 x 60000 pixels, more than Velumo shows\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velumo

// The real program under Xvfb, against weather and radio pages served on
// 127.0.0.1 at the ports it was built for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "generated/build_config.h"
#include "tests/support/gui_support.h"
#include "tests/support/program.h"
#include "tests/support/test_server.h"

namespace velumo {
namespace {

using ::testing::HasSubstr;
using namespace velumo::testing;
namespace fs = std::filesystem;

const std::string kProgram = VELUMO_PROGRAM;
const std::string kAssets = VELUMO_ASSETS_DIR;
constexpr const char* kWeatherPath = "/index.php";
constexpr int kLeft = 98, kTop = 97;

// The port of a built-in host "127.0.0.1:PORT", or 0 when the program was
// built for another site.
int local_port(std::string_view host) {
  constexpr std::string_view prefix = "127.0.0.1:";
  if (!host.starts_with(prefix)) return 0;
  return std::stoi(std::string(host.substr(prefix.size())));
}

// A weather page showing `word` first; its script changes the word at the
// given seconds after load. The script spells the words as escapes, so that
// the markup holds only the word shown.
std::string weather_page(const std::string& word,
                         const std::vector<std::pair<int, std::string>>& changes = {}) {
  std::string script;
  for (const auto& [seconds, escaped] : changes) {
    script += "setTimeout(() => { document.getElementById('w').textContent = '" + escaped +
              "'; }, " + std::to_string(seconds * 1000) + ");";
  }
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p id=\"w\">" + word +
         "</p><script>" + script + "</script></body></html>";
}

const std::string kSunny = "\u6674";         // 晴
const std::string kSnowEscaped = "\\u96ea";  // 雪
const std::string kRainEscaped = "\\u96e8";  // 雨

class VelumoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const int weather_port = local_port(kWeatherHost), radio_port = local_port(kRadioHost);
    if (!weather_port || !radio_port) GTEST_SKIP() << "built for a real site: " << kWeatherHost;
    weather.emplace(weather_port);
    radio.emplace(radio_port);
    radio->serve("/", {.body = "<html><body>radio</body></html>"});
    click_at(5, 5);  // the pointer starts far from where the program puts it
  }

  void start(const std::string& program = kProgram) {
    velumo.emplace(program);
    ASSERT_TRUE(pump_until(
        [&] { return (window = probe.find_window("Velumo")) != 0 || !velumo->running(); }));
    ASSERT_TRUE(velumo->running()) << velumo->stderr_text();
  }

  // Closes the window and returns the exit status.
  std::optional<int> close() {
    probe.close_window(window);
    return velumo->wait_exit(10s);
  }

  // Which picture the backdrop shows, judged at a few client points that no
  // view covers: "default_backdrop", "sunny", ... or "" when none matches.
  std::string backdrop() {
    static const std::pair<int, int> points[] = {
        {20, 30}, {700, 40}, {60, 600}, {780, 650}, {450, 400}};
    static const auto expected = [] {
      std::map<std::string, std::vector<std::uint32_t>> colours;
      for (const char* name : {"default_backdrop", "sunny", "rain", "rainy", "snowy"}) {
        for (auto [x, y] : points) {
          colours[name].push_back(picture_pixel(kAssets + "/" + name + ".jpg", x, y - 8));
        }
      }
      return colours;
    }();
    std::vector<std::uint32_t> shown;
    for (auto [x, y] : points) shown.push_back(probe.screen_pixel(kLeft + x, kTop + y));
    for (const auto& [name, colours] : expected) {
      bool all = true;
      for (std::size_t i = 0; i < colours.size(); ++i) all = all && close_colours(shown[i], colours[i]);
      if (all) return name;
    }
    return "";
  }

  bool backdrop_becomes(const std::string& name, std::chrono::milliseconds within) {
    return pump_until([&] { return backdrop() == name; }, within);
  }

  std::optional<TestServer> weather;
  std::optional<TestServer> radio;
  XProbe probe;
  std::optional<Program> velumo;
  XWindow window = 0;
};

TEST_F(VelumoTest, OpensItsWindowNudgesThePointerShowsTheSceneAndCloses) {
  weather->serve(kWeatherPath, {.body = weather_page(kSunny)});
  start();
  XProbe::Geometry at = probe.geometry(window);
  EXPECT_EQ(at.x, kLeft);
  EXPECT_EQ(at.y, kTop);
  EXPECT_EQ(at.width, 832);
  EXPECT_EQ(at.height, 691);

  EXPECT_TRUE(backdrop_becomes("sunny", 6s)) << "shows: " << backdrop();
  EXPECT_EQ(probe.pointer(), std::make_pair(500, 500));
  EXPECT_FALSE(probe.in_shape(window, ShapeKind::bounding, 10, 4)) << "the top strip is cut out";
  EXPECT_FALSE(probe.in_shape(window, ShapeKind::input, 400, 4));
  EXPECT_TRUE(probe.in_shape(window, ShapeKind::bounding, 10, 20));
  EXPECT_EQ(close(), 0);
}

TEST_F(VelumoTest, BackdropFollowsTheLiveDocumentForTheFirstMinuteOnly) {
  weather->serve(kWeatherPath,
                 {.body = weather_page(kSunny, {{7, kSnowEscaped}, {63, kRainEscaped}})});
  start();
  EXPECT_TRUE(backdrop_becomes("sunny", 6s)) << "shows: " << backdrop();
  EXPECT_TRUE(backdrop_becomes("snowy", 8s)) << "shows: " << backdrop();
  pump_for(9s);
  EXPECT_EQ(backdrop(), "snowy");
  pump_for(52s);  // now well past the page's change to rain at 63 s
  EXPECT_EQ(backdrop(), "snowy") << "the backdrop changed after the first minute";
  EXPECT_EQ(weather->requests(kWeatherPath), 1) << "a page that has loaded is never reloaded";
  EXPECT_EQ(close(), 0);
}

TEST_F(VelumoTest, MissingPictureGivesAClearLineAndTheProgramRunsOn) {
  TempDir dir;
  const std::string program = dir.file("velumo");
  fs::copy_file(kProgram, program);
  for (const char* picture : {"sunny.jpg", "rain.jpg", "rainy.jpg"}) {
    fs::copy_file(kAssets + "/" + picture, dir.file(picture));
  }
  weather->serve(kWeatherPath, {.body = weather_page("\u96ea")});  // 雪, whose picture is missing
  start(program);
  const std::string line =
      "velumo: loading picture " + dir.file("snowy.jpg") + ": No such file or directory\n";
  EXPECT_TRUE(pump_until([&] { return velumo->stderr_text().find(line) != std::string::npos; }, 8s))
      << velumo->stderr_text();
  pump_for(2500ms);
  EXPECT_TRUE(velumo->running());
  EXPECT_EQ(backdrop(), "default_backdrop");
  EXPECT_EQ(close(), 0);
}

TEST_F(VelumoTest, ClosingWhileATickWaitsForAPageThatNeverLoads) {
  weather->serve(kWeatherPath, {.body = weather_page(kSunny), .delay = -1ms});
  start();
  pump_for(4s);  // ticks wait for the page
  EXPECT_EQ(probe.pointer(), std::make_pair(5, 5)) << "no nudge while the page loads";
  EXPECT_EQ(close(), 0);
}

TEST(VelumoWithoutDisplay, SaysSoInOneLineAndFails) {
  Program velumo(kProgram, {"DISPLAY", "WAYLAND_DISPLAY"});
  const std::optional<int> status = velumo.wait_exit(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  EXPECT_EQ(velumo.stderr_text(),
            "velumo: cannot open the X display (DISPLAY is not set): Velumo needs an X server\n");
}

}  // namespace
}  // namespace velumo

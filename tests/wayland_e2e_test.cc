// The program as a native Wayland client on Weston, whose output is a window
// on a private Xvfb: read and clicked from the outside through X, with a
// window of another Wayland client beneath it.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <vector>

#include "tests/support/scene_on_screen.h"
#include "tests/support/velumo_fixture.h"
#include "tests/support/weston.h"
#include "settings/help_text.h"
#include "settings/start_plan.h"

namespace velumo {
namespace {

using namespace velumo::testing;

constexpr std::uint32_t kDesktopRgb = 0x202020;  // Weston's background

const std::string kBelowProgram = VELUMO_WAYLAND_BELOW;
const std::string kPointerLine =
    "velumo: moving the pointer: this Wayland desktop lets no program move it; the pointer stays "
    "where the user puts it\n";

class WaylandTest : public VelumoTest {
 protected:
  void SetUp() override {
    VelumoTest::SetUp();
    if (IsSkipped()) return;
    weston.emplace(kOutputWidth, kOutputHeight, kDesktopRgb);
    setenv("WAYLAND_DISPLAY", weston->socket().c_str(), 1);
    setenv("GDK_BACKEND", "wayland", 1);
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", kBelowRgb);
    below.emplace(kBelowProgram, std::vector<std::string>{"DISPLAY"},
                  std::vector<std::string>{colour}, below_presses_file);
    // A GTK client's start, as Weston's own, may take long on a busy machine.
    // Weston draws the pointer, which the fixture leaves near the top left
    // corner, over the window beneath: the window is looked for in the two
    // corners far from it, and a window that holds both fills the output.
    ASSERT_TRUE(pump_until(
        [&] { return on_screen(kOutputWidth - 1, 0) == kBelowRgb || !below->running(); }, 30s))
        << below->stderr_text();
    ASSERT_EQ(on_screen(0, kOutputHeight - 1), kBelowRgb)
        << "the window beneath does not fill the output";
  }

  void TearDown() override {
    VelumoTest::TearDown();
    if (HasFailure() && weston)
      std::fprintf(stderr, "weston's stderr:\n%s", weston->stderr_text().c_str());
    velumo.reset();
    below.reset();
    weston.reset();
  }

  // Starts Velumo with no X display to fall back on, and waits until its
  // picture shows: the compositor chose where.
  void start() {
    velumo.emplace(kProgram, std::vector<std::string>{"DISPLAY"}, with_hosts({}));
    ASSERT_TRUE(pump_until([&] { return (client = find_client()) || !velumo->running(); }, 60s));
    ASSERT_TRUE(velumo->running()) << velumo->stderr_text();
  }

  std::uint32_t on_screen(int x, int y) { return probe.screen_pixel(x, y); }

  // The screen point of client point (x, y).
  std::pair<int, int> at(std::pair<int, int> point) const {
    return {client->first + point.first, client->second + point.second};
  }
  std::uint32_t client_pixel(std::pair<int, int> point) {
    const auto [x, y] = at(point);
    return on_screen(x, y);
  }

  std::optional<std::pair<int, int>> find_client() {
    return find_scene(probe, kOutputWidth, kOutputHeight);
  }

  std::string backdrop() {
    return backdrop_seen([&](int x, int y, bool) { return client_pixel({x, y}); });
  }
  bool backdrop_becomes(const std::string& name, std::chrono::milliseconds within) {
    return pump_until([&] { return backdrop() == name; }, within);
  }

  // How many pixels of the client area show the key colour.
  int key_pixels_shown() {
    const std::vector<std::uint32_t> pixels =
        probe.screen_pixels(client->first, client->second, kClientWidth, kClientHeight);
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), kKeyRgb));
  }

  // The presses the window beneath had, in its (= the output's) coordinates.
  std::vector<std::pair<int, int>> presses() {
    std::ifstream in(below_presses_file);
    std::vector<std::pair<int, int>> seen;
    std::string word;
    int x = 0, y = 0;
    while (in >> word >> x >> y) seen.emplace_back(x, y);
    return seen;
  }

  void click(std::pair<int, int> point) {
    const auto [x, y] = at(point);
    click_at(x, y);
  }

  // Closes the window with its close button and returns the exit status.
  std::optional<int> close() {
    click({kClientWidth + kCloseButton.first, kCloseButton.second});
    return velumo->wait_exit(10s);
  }

  std::optional<Weston> weston;
  std::optional<Program> below;
  const std::string below_presses_file = runtime.file("below-presses");
  std::optional<std::pair<int, int>> client;
};

TEST_F(WaylandTest, ShowsNoKeyColourLetsTheWindowBeneathShowAndFollowsTheWeather) {
  weather->serve(kWeatherPath, {.body = weather_page(kSunny, {{7, kSnowEscaped}})});
  start();
  EXPECT_TRUE(pump_until([&] { return key_pixels_shown() == 0; })) << key_pixels_shown();
  expect_strip_shows_the_window_beneath([&](auto point) { return client_pixel(point); });
  EXPECT_TRUE(backdrop_becomes("sunny", kSceneWithin)) << "shows: " << backdrop();
  EXPECT_TRUE(backdrop_becomes("snowy", kSceneWithin)) << "shows: " << backdrop();
  EXPECT_EQ(key_pixels_shown(), 0);
  EXPECT_EQ(close(), 0);
  const std::string err = velumo->stderr_text();
  EXPECT_NE(err.find(kPointerLine), std::string::npos) << err;
  EXPECT_EQ(err.find(kPointerLine), err.rfind(kPointerLine)) << "said more than once:\n" << err;
}

TEST_F(WaylandTest, SecondStartSaysVelumoRunsAndEndsWithoutAWindow) {
  weather->serve(kWeatherPath, {.body = weather_page(kSunny)});
  start();
  const std::string said = runtime.file("second-stdout");
  Program second(kProgram, {"DISPLAY"}, {}, said);
  EXPECT_EQ(second.wait_exit(10s), 0) << second.stderr_text();
  std::ifstream in(said);
  const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(out, second_start().not_raised + "\n");
  EXPECT_TRUE(velumo->running());
  EXPECT_EQ(close(), 0);
}

struct CutOut {
  const char* name;
  std::pair<int, int> point;
};

void PrintTo(const CutOut& cut_out, std::ostream* out) { *out << cut_out.name; }

class WaylandClickTest : public WaylandTest, public ::testing::WithParamInterface<CutOut> {};

// A click through raises the window beneath over Velumo: one per start.
TEST_P(WaylandClickTest, ClickOnTheCutOutReachesTheWindowBeneathAndOnThePictureDoesNot) {
  // The weather page's own background has the key colour: its margin is
  // cut out as the strip is.
  weather->serve(kWeatherPath, {.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                                        "<body style=\"background: #0000ff\"><p>" +
                                        kSunny + "</p></body></html>"});
  start();
  ASSERT_TRUE(pump_until([&] { return client_pixel(kPageMargin) == kBelowRgb; }, kSceneWithin))
      << "the page's margin shows " << std::hex << client_pixel(kPageMargin);
  click(kPicture);
  click(GetParam().point);
  ASSERT_TRUE(pump_until([&] { return !presses().empty(); })) << "Velumo took the click";
  EXPECT_THAT(presses(), ::testing::ElementsAre(at(GetParam().point)))
      << "the click on the picture went through";
  velumo->terminate();
  EXPECT_EQ(velumo->wait_exit(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(CutOuts, WaylandClickTest,
                         ::testing::Values(CutOut{"TopStrip", kStrip},
                                           CutOut{"PageMargin", kPageMargin}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velumo

// The program on the desktops people run, each started for the test on a
// private Xvfb and session bus: GNOME and Plasma, each on X11 and on
// Wayland, Weston, and a bare X server. On each: a title bar with a close
// button that ends the program, no key colour on screen, clicks on the
// colour key's holes reach the window beneath and clicks on the picture do
// not; on X11 the client area stands where the program put it. A click
// that reaches the window beneath raises it over Velumo: each test starts
// afresh and clicks through once.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/desktop.h"
#include "tests/support/scene_on_screen.h"
#include "tests/support/velumo_fixture.h"

namespace velumo {
namespace {

using namespace velumo::testing;

const std::string kBelowProgram = VELUMO_WAYLAND_BELOW;

// A weather page whose own background has the key colour: its margin is
// cut out as the strip is.
std::string keyed_weather_page() {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
         "<body style=\"background: #0000ff\"><p>" +
         kSunny + "</p></body></html>";
}

class DesktopTest : public VelumoTest, public ::testing::WithParamInterface<DesktopKind> {
 protected:
  void SetUp() override {
    VelumoTest::SetUp();
    if (IsSkipped()) return;
    desktop.emplace(GetParam(), kOutputWidth, kOutputHeight);
    if (desktop->wayland()) {
      setenv("WAYLAND_DISPLAY", desktop->socket().c_str(), 1);
      setenv("GDK_BACKEND", "wayland", 1);
    } else {
      unsetenv("WAYLAND_DISPLAY");
      setenv("GDK_BACKEND", "x11", 1);
    }
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", kBelowRgb);
    below.emplace(kBelowProgram, not_this_display(), std::vector<std::string>{colour},
                  below_presses_file);
    // A GTK client's start may take long on a busy machine.
    ASSERT_TRUE(pump_until(
        [&] {
          return probe.screen_pixel(kOutputWidth / 2, kOutputHeight / 2) == kBelowRgb ||
                 !below->running();
        },
        30s))
        << below->stderr_text();
  }

  void TearDown() override {
    VelumoTest::TearDown();
    if (HasFailure() && desktop)
      std::fprintf(stderr, "the desktop's stderr:\n%s", desktop->stderr_text().c_str());
    velumo.reset();
    below.reset();
    desktop.reset();
  }

  // The variable of the other kind of display: a client runs on the desktop's.
  std::vector<std::string> not_this_display() const {
    return {desktop->wayland() ? "DISPLAY" : "WAYLAND_DISPLAY"};
  }

  // Starts Velumo and waits until its picture shows; on X11 where it asked
  // to stand, on Wayland where the compositor put it.
  void start(const std::string& page) {
    weather->serve(kWeatherPath, {.body = page});
    velumo.emplace(kProgram, not_this_display(), with_hosts({}));
    if (desktop->wayland()) {
      ASSERT_TRUE(pump_until(
          [&] {
            return (client = find_scene(probe, kOutputWidth, kOutputHeight)) || !velumo->running();
          },
          60s));
    } else {
      ASSERT_TRUE(pump_until([&] {
        return (window = probe.find_window("Velumo", velumo->pid())) != 0 || !velumo->running();
      }));
      ASSERT_TRUE(velumo->running()) << velumo->stderr_text();
      // The client area stands where the program put it.
      EXPECT_TRUE(pump_until([&] {
        const XProbe::Geometry area = probe.client_area(window, kClientWidth, kClientHeight);
        return area.x == kLeft && area.y == kTop;
      })) << "the client area stands at " << probe.client_area(window, kClientWidth, kClientHeight).x
          << ", " << probe.client_area(window, kClientWidth, kClientHeight).y;
      client = std::pair{kLeft, kTop};
      ASSERT_TRUE(pump_until([&] { return !backdrop().empty(); }, kSceneWithin))
          << "no backdrop shows";
    }
    ASSERT_TRUE(velumo->running()) << velumo->stderr_text();
  }

  // The screen point of client point (x, y).
  std::pair<int, int> at(std::pair<int, int> point) const {
    return {client->first + point.first, client->second + point.second};
  }
  std::uint32_t client_pixel(std::pair<int, int> point) {
    const auto [x, y] = at(point);
    return probe.screen_pixel(x, y);
  }
  std::string backdrop() {
    return backdrop_seen([&](int x, int y, bool) { return client_pixel({x, y}); });
  }
  // How many pixels of the screen show the key colour.
  int key_pixels_shown() {
    const std::vector<std::uint32_t> pixels =
        probe.screen_pixels(0, 0, kOutputWidth, kOutputHeight);
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), kKeyRgb));
  }

  // The presses the window beneath had.
  int presses() {
    std::ifstream in(below_presses_file);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.starts_with("pressed ");
    return count;
  }

  void click(std::pair<int, int> point) {
    const auto [x, y] = at(point);
    click_at(x, y);
  }

  // Clicks on the picture and then on `hole`: the first stays in Velumo,
  // the second reaches the window beneath.
  void expect_click_through(std::pair<int, int> hole) {
    click(kPicture);
    click(hole);
    ASSERT_TRUE(pump_until([&] { return presses() > 0; })) << "Velumo took the click on the hole";
    EXPECT_EQ(presses(), 1) << "the click on the picture went through";
  }

  std::optional<Desktop> desktop;
  std::optional<Program> below;
  const std::string below_presses_file = runtime.file("below-presses");
  std::optional<std::pair<int, int>> client;
};

TEST_P(DesktopTest, ShowsNoKeyColourAndItsCloseButtonEndsIt) {
  start(weather_page(kSunny));
  EXPECT_TRUE(pump_until([&] { return key_pixels_shown() == 0; })) << key_pixels_shown();
  expect_strip_shows_the_window_beneath([&](auto point) { return client_pixel(point); });
  click({kClientWidth + kCloseButton.first, kCloseButton.second});
  EXPECT_EQ(velumo->wait_exit(10s), 0) << "the close button did not end Velumo";
}

TEST_P(DesktopTest, ClickOnTheStripReachesTheWindowBeneath) {
  start(weather_page(kSunny));  // a page with no key colour of its own
  ASSERT_TRUE(pump_until([&] { return client_pixel(kStrip) == kBelowRgb; }));
  expect_click_through(kStrip);
}

TEST_P(DesktopTest, ClickOnAKeyColouredPageAreaReachesTheWindowBeneath) {
  start(keyed_weather_page());
  ASSERT_TRUE(pump_until([&] { return client_pixel(kPageMargin) == kBelowRgb; }, kSceneWithin))
      << "the page's margin shows " << std::hex << client_pixel(kPageMargin);
  EXPECT_EQ(key_pixels_shown(), 0);
  expect_click_through(kPageMargin);
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopTest,
                         ::testing::Values(DesktopKind::bare_x, DesktopKind::gnome_x11, DesktopKind::plasma_x11,
                                           DesktopKind::gnome_wayland,
                                           DesktopKind::plasma_wayland, DesktopKind::weston),
                         [](const auto& info) { return desktop_name(info.param); });

}  // namespace
}  // namespace velumo

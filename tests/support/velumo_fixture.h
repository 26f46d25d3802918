// The real program under Xvfb, against weather and radio pages served on
// 127.0.0.1 at ports the system picks, handed to it on its command line: the
// fixture of the end-to-end tests.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "generated/build_config.h"
#include "tests/support/gui_support.h"
#include "tests/support/program.h"
#include "tests/support/sound_sink.h"
#include "tests/support/test_server.h"
#include "widget/layout.h"

namespace velumo::testing {

inline const std::string kProgram = VELUMO_PROGRAM;
inline const std::string kAssets = VELUMO_ASSETS_DIR;
/// The weather page's path on its host, without the query.
inline const std::string kWeatherPath(kWeatherPagePath.substr(0, kWeatherPagePath.find('?')));
constexpr int kLeft = 98, kTop = 97;
/// The window's client area, in the layout's units.
constexpr int kClientWidth = 832, kClientHeight = 691;
constexpr std::uint32_t kKeyRgb = 0x0000FF;  // the window's key colour, blue

// A weather page showing `word` first; its script changes the word at the
// given seconds after load. The script spells the words as escapes, so that
// the markup holds only the word shown.
inline std::string weather_page(const std::string& word,
                                const std::vector<std::pair<int, std::string>>& changes = {}) {
  std::string script;
  for (const auto& [seconds, escaped] : changes) {
    script += "setTimeout(() => { document.getElementById('w').textContent = '" + escaped +
              "'; }, " + std::to_string(seconds * 1000) + ");";
  }
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p id=\"w\">" + word +
         "</p><script>" + script + "</script></body></html>";
}

/// How often `piece` stands in `text`.
inline int occurrences(const std::string& text, const std::string& piece) {
  int count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

/// How long the program may take to show what a page says, from the moment
/// the page is served or changes: loading it and the next refresh tick take a
/// few seconds on an idle machine, many more when every core is busy.
inline constexpr std::chrono::seconds kSceneWithin{30};

inline const std::string kSunny = "\u6674";         // 晴
inline const std::string kSnowEscaped = "\\u96ea";  // 雪
inline const std::string kRainEscaped = "\\u96e8";  // 雨

/// Client points that no view covers, up to the last one, where the
/// backdrop is judged.
inline constexpr std::pair<int, int> kBackdropPoints[] = {{20, 30},   {700, 40},  {60, 600},
                                                          {780, 650}, {450, 400}, {831, 690}};

/// Each scene picture's colours at kBackdropPoints, by its name:
/// "default_backdrop", "sunny", ...
inline const std::map<std::string, std::vector<std::uint32_t>>& backdrop_colours() {
  static const auto colours = [] {
    std::map<std::string, std::vector<std::uint32_t>> colours;
    for (const char* name : {"default_backdrop", "sunny", "rain", "rainy", "snowy"}) {
      for (auto [x, y] : kBackdropPoints) {
        colours[name].push_back(picture_pixel(kAssets + "/" + name + ".jpg", x, y - 8));
      }
    }
    return colours;
  }();
  return colours;
}

/// Which picture the backdrop shows: the name of the one whose colours show
/// at kBackdropPoints, or "" when none does. `colour_at(x, y, last)` is the
/// colour on screen of the first (or, with `last`, the last) device pixel of
/// client point (x, y): at a desktop scale a point is enlarged to
/// scale x scale device pixels, and both must show it.
inline std::string backdrop_seen(
    const std::function<std::uint32_t(int x, int y, bool last)>& colour_at) {
  for (const auto& [name, colours] : backdrop_colours()) {
    bool all = true;
    for (std::size_t i = 0; all && i < colours.size(); ++i) {
      const auto [x, y] = kBackdropPoints[i];
      all = close_colours(colour_at(x, y, false), colours[i]) &&
            close_colours(colour_at(x, y, true), colours[i]);
    }
    if (all) return name;
  }
  return "";
}

class VelumoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's own settings and lock folders: no settings file of the
    // user's, no other Velumo's lock.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    weather.emplace();
    radio.emplace();
    radio->serve("/", {.body = "<html><body>radio</body></html>"});
    move_pointer_to(5, 5);  // the pointer starts far from where the program puts it
  }

  // What the program said, when a check failed: it is the first clue.
  void TearDown() override {
    if (HasFailure() && velumo)
      std::fprintf(stderr, "velumo's stderr:\n%s", velumo->stderr_text().c_str());
  }

  /// The program's arguments: the weather and radio servers' hosts, each
  /// unless `arguments` names it (its host or its page's address) or the
  /// test leaves the hosts to the
  /// settings file (hosts_on_command_line), then `arguments`.
  std::vector<std::string> with_hosts(const std::vector<std::string>& arguments) const {
    const auto given = [&](const std::string& option) {
      return std::any_of(arguments.begin(), arguments.end(), [&](const std::string& argument) {
        return argument == option || argument.starts_with(option + "=");
      });
    };
    std::vector<std::string> all;
    if (hosts_on_command_line && weather && !given("--weather-host") && !given("--weather-page"))
      all.push_back("--weather-host=" + weather->host());
    if (hosts_on_command_line && radio && !given("--radio-host") && !given("--radio-page") &&
        !given("--station"))
      all.push_back("--radio-host=" + radio->host());
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
  }

  /// Starts the program and waits until its window shows (at most
  /// `window_within`) or it ends.
  void start(const std::string& program = kProgram, const std::vector<std::string>& arguments = {},
             std::chrono::milliseconds window_within = 10s) {
    // On X, whatever Wayland desktop the tests run in.
    velumo.emplace(program, std::vector<std::string>{"WAYLAND_DISPLAY"}, with_hosts(arguments));
    ASSERT_TRUE(pump_until(
        [&] {
          return (window = probe.find_window("Velumo", velumo->pid())) != 0 || !velumo->running();
        },
        window_within));
    ASSERT_TRUE(velumo->running()) << velumo->stderr_text();
  }

  // Closes the window and returns the exit status.
  std::optional<int> close() {
    probe.close_window(window);
    return velumo->wait_exit(10s);
  }

  // Device pixels (X's) of a length or place in the layout's units.
  int device(int units) const { return units * scale; }

  // Which picture the backdrop shows (backdrop_seen()), at the window's
  // place; each pixel is read from the screen once.
  std::string backdrop() {
    std::map<std::tuple<int, int, bool>, std::uint32_t> read;
    return backdrop_seen([&](int x, int y, bool last) {
      auto [at, fresh] = read.try_emplace({x, y, last});
      if (fresh) {
        at->second = last ? probe.screen_pixel(device(kLeft + x + 1) - 1, device(kTop + y + 1) - 1)
                          : probe.screen_pixel(device(kLeft + x), device(kTop + y));
      }
      return at->second;
    });
  }

  bool backdrop_becomes(const std::string& name, std::chrono::milliseconds within) {
    return pump_until([&] { return backdrop() == name; }, within);
  }

  /// The window's client area on the screen.
  XProbe::Geometry client_area() {
    return probe.client_area(window, device(kClientWidth), device(kClientHeight));
  }

  /// How many pixels of the key colour show on screen within the window's
  /// shown shape: none, once the colour key works.
  int key_pixels_in_window() {
    const XProbe::Geometry at = client_area();
    const XProbe::Geometry whole = probe.geometry(window);
    const XProbe::Shape shown =
        probe.shape(window, ShapeKind::bounding, {at.x - whole.x, at.y - whole.y});
    const std::vector<std::uint32_t> pixels = probe.screen_pixels(at.x, at.y, at.width, at.height);
    int count = 0;
    for (int y = 0; y < at.height; ++y) {
      for (int x = 0; x < at.width; ++x)
        count +=
            pixels[static_cast<std::size_t>(y) * at.width + x] == kKeyRgb && shown.contains(x, y);
    }
    return count;
  }

  TempDir config, runtime;
  /// Whether start() names the test servers' hosts on the command line.
  bool hosts_on_command_line = true;
  const int scale = desktop_scale();
  std::optional<TestServer> weather;
  std::optional<TestServer> radio;
  XProbe probe;
  std::optional<Program> velumo;
  XWindow window = 0;
};

// The radio, heard on a null sink of a private sound server.
class RadioTest : public VelumoTest {
 protected:
  void SetUp() override {
    VelumoTest::SetUp();
    if (IsSkipped()) return;
    sink.emplace();
    weather->serve(kWeatherPath, {.body = weather_page(kSunny)});
  }

  // The radio page plays `file` (from the audio fixtures) in a loop by itself.
  void serve_radio(const std::string& file, const std::string& type) {
    std::ifstream in(std::string(VELUMO_FIXTURES_DIR) + "/audio/" + file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << file;
    radio->serve("/", {.body = "<!DOCTYPE html><html><body><audio src=\"/" + file +
                               "\" autoplay loop></audio></body></html>"});
    radio->serve("/" + file, {.content_type = type, .body = bytes});
  }

  // Whether the sink hears sound within `within` of now.
  bool heard_within(std::chrono::milliseconds within) {
    return pump_until([&] { return sink->recent_rms() > kSound; }, within);
  }

  static constexpr double kSound = 0.02;  // a 440 Hz tone at 0.4 is about 0.28
  static constexpr double kSilence = 0.001;
  std::optional<SoundSink> sink;
};

}  // namespace velumo::testing

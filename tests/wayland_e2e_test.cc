// The program as a native Wayland client on Weston, whose output is a window
// on a private Xvfb: read and clicked from the outside through X, with a
// window of another Wayland client beneath it.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <vector>

#include "tests/support/velumo_fixture.h"
#include "tests/support/weston.h"
#include "widget/settings.h"

namespace velumo {
namespace {

using namespace velumo::testing;

constexpr int kOutputWidth = 1200, kOutputHeight = 900;
constexpr int kClientWidth = 832, kClientHeight = 691;
constexpr std::uint32_t kKeyRgb = 0x0000FF;      // the window's key colour, blue
constexpr std::uint32_t kDesktopRgb = 0x202020;  // Weston's background
constexpr std::uint32_t kBelowRgb = 0xC03070;    // the window beneath
// Where GTK's title bar puts its close button, from the client area's top
// right corner.
constexpr std::pair<int, int> kCloseButton{-19, -18};
// A point of the weather view, inside its page's margin.
constexpr std::pair<int, int> kPageMargin{176 + 150, 160 + 120};
// A point of the picture, one of the strip above it.
constexpr std::pair<int, int> kPicture{450, 400}, kStrip{10, 4};

const std::string kBelowProgram = VELUMO_WAYLAND_BELOW;
const std::string kPointerLine =
    "velumo: moving the pointer: this Wayland desktop lets no program move it; the pointer stays "
    "where the user puts it\n";

// The sum of the channels' differences.
int colour_distance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift : {16, 8, 0})
    sum += std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
  return sum;
}

// A scene picture's pixels, as gdk-pixbuf decodes them.
struct ScenePicture {
  int width = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t pixel(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * width + x];
  }
};

const ScenePicture& scene_picture(const std::string& name) {
  static std::map<std::string, ScenePicture> loaded;
  auto [at, fresh] = loaded.try_emplace(name);
  if (fresh) {
    const std::string path = kAssets + "/" + name + ".jpg";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* begin = reinterpret_cast<const std::byte*>(bytes.data());
    at->second.pixels = decoded_pixels(std::vector<std::byte>(begin, begin + bytes.size()));
    int height = 0;
    gdk_pixbuf_get_file_info(path.c_str(), &at->second.width, &height);
  }
  return at->second;
}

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
    ASSERT_TRUE(pump_until([&] { return on_screen(0, 0) == kBelowRgb || !below->running(); }))
        << below->stderr_text();
    ASSERT_EQ(on_screen(kOutputWidth - 1, kOutputHeight - 1), kBelowRgb)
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

  // The client area's top left corner on the screen, found by the picture it
  // shows; nothing while no picture shows whole. The backdrop's points
  // match in smooth parts of a picture a few pixels apart too: of the places
  // where they do, the one where the whole picture matches best is it.
  std::optional<std::pair<int, int>> find_client() {
    const std::vector<std::uint32_t> screen =
        probe.screen_pixels(0, 0, kOutputWidth, kOutputHeight);
    const auto seen = [&](int left, int top, int x, int y) {
      return screen[static_cast<std::size_t>(top + y) * kOutputWidth + left + x];
    };
    std::optional<std::pair<int, int>> best;
    long best_error = 0;
    for (int top = 0; top + kClientHeight <= kOutputHeight; ++top) {
      for (int left = 0; left + kClientWidth <= kOutputWidth; ++left) {
        const std::string name =
            backdrop_seen([&](int x, int y, bool) { return seen(left, top, x, y); });
        if (name.empty()) continue;
        const ScenePicture& picture = scene_picture(name);
        long error = 0;
        for (int y = 8; y < kClientHeight; y += 7) {
          for (int x = 0; x < kClientWidth; x += 7)
            error += colour_distance(seen(left, top, x, y), picture.pixel(x, y - 8));
        }
        if (!best || error < best_error) {
          best = std::pair{left, top};
          best_error = error;
        }
      }
    }
    return best;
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
  // The strip above the picture shows the window beneath, to its last row.
  for (auto point : {kStrip, std::pair{400, 7}}) {
    EXPECT_TRUE(pump_until([&] { return client_pixel(point) == kBelowRgb; }))
        << "the strip at " << point.first << ", " << point.second << " shows " << std::hex
        << client_pixel(point);
  }
  EXPECT_NE(client_pixel({400, 8}), kBelowRgb) << "the picture's first row is cut out";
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
  EXPECT_EQ(out, std::string(kAlreadyRunningNotRaised) + "\n");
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

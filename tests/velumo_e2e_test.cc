// The whole program: its window, its refresh cycle, its radio.
#include <algorithm>
#include <cstdlib>

#include "tests/support/demo_site_run.h"
#include "tests/support/velumo_fixture.h"

namespace velumo {
namespace {

using ::testing::HasSubstr;
using namespace velumo::testing;
namespace fs = std::filesystem;

TEST_F(VelumoTest, OpensItsWindowNudgesThePointerShowsTheSceneAndCloses) {
  weather->serve(kWeatherPath, {.body = weather_page(kSunny)});
  start();
  const XProbe::Geometry at = client_area();
  const XProbe::Geometry whole = probe.geometry(window);
  // How far the client area lies from the window's own corner. The shape queries take it so that
  // the points below can be given in client coordinates.
  const std::pair<int, int> origin{at.x - whole.x, at.y - whole.y};
  EXPECT_EQ(at.x, device(kLeft));
  EXPECT_EQ(at.y, device(kTop));

  EXPECT_TRUE(backdrop_becomes("sunny", kSceneWithin)) << "shows: " << backdrop();
  // The nudge has moved the pointer to 500, 500. While a page is still loading it stays at 5, 5,
  // as a later test checks.
  EXPECT_EQ(probe.pointer(), std::make_pair(device(500), device(500)));
  // The top strip above the picture is cut out, to its last device pixel.
  const XProbe::Shape shown = probe.shape(window, ShapeKind::bounding, origin);
  // In X the bounding shape limits what is drawn and the input shape what takes clicks. One can be
  // cut without the other, so both are read.
  const XProbe::Shape input = probe.shape(window, ShapeKind::input, origin);
  // The second point is the strip's last device row: at a scale of 2, device(8) is 16 and row 15
  // must still be cut out, while the picture begins at row 16.
  for (auto [x, y] : {std::pair{device(10), device(4)}, {device(400), device(8) - 1}}) {
    EXPECT_FALSE(shown.contains(x, y)) << "the top strip shows at " << x << ", " << y;
    EXPECT_FALSE(input.contains(x, y)) << "the top strip takes input at " << x << ", " << y;
  }
  EXPECT_TRUE(shown.contains(device(10), device(8)));
  // The far end of client pixel 831, 690: at a scale of 2 that pixel covers device columns 1662
  // and 1663, and 1663 is the one tried.
  EXPECT_TRUE(input.contains(device(831) + scale - 1, device(690) + scale - 1));
  // No pixel of the key colour shows anywhere in the window.
  EXPECT_TRUE(pump_until([&] { return key_pixels_in_window() == 0; }, 5s))
      << key_pixels_in_window();
  EXPECT_EQ(close(), 0);
}

TEST_F(VelumoTest, BackdropFollowsTheLiveDocumentForTheFirstMinuteOnly) {
  weather->serve(kWeatherPath,
                 {.body = weather_page(kSunny, {{7, kSnowEscaped}, {63, kRainEscaped}})});
  start();
  EXPECT_TRUE(backdrop_becomes("sunny", kSceneWithin)) << "shows: " << backdrop();
  EXPECT_TRUE(backdrop_becomes("snowy", kSceneWithin)) << "shows: " << backdrop();
  // Snow is seen 7 s into the page at the earliest, so these 9 s and the 52 s below end at 68 s or
  // later, beyond the rain at 63 s.
  pump_for(9s);
  EXPECT_EQ(backdrop(), "snowy");
  pump_for(52s);  // now well past the page's change to rain at 63 s
  EXPECT_EQ(backdrop(), "snowy") << "the backdrop changed after the first minute";
  // With a single request, the snow can have come only from the document changing in place, not
  // from a second load.
  EXPECT_EQ(weather->requests(kWeatherPath), 1) << "a page that has loaded is never reloaded";
  EXPECT_EQ(close(), 0);
}

TEST_F(VelumoTest, MissingPictureGivesAClearLineAndTheProgramRunsOn) {
  TempDir dir;
  const std::string program = dir.file("velumo");
  // The program runs from a folder of its own that lacks snowy.jpg. The line expected below names
  // that folder, so the pictures are looked for beside the program.
  fs::copy_file(kProgram, program);
  for (const char* picture : {"sunny.jpg", "rain.jpg", "rainy.jpg"}) {
    fs::copy_file(kAssets + "/" + picture, dir.file(picture));
  }
  weather->serve(kWeatherPath, {.body = weather_page("\u96ea")});  // 雪, whose picture is missing
  start(program);
  const std::string line =
      "velumo: loading picture " + dir.file("snowy.jpg") + ": No such file or directory\n";
  EXPECT_TRUE(pump_until([&] { return velumo->stderr_text().find(line) != std::string::npos; },
                         kSceneWithin))
      << velumo->stderr_text();
  // The program gets time to go on after the failed load, so that an end or a changed backdrop
  // that follows the message is noticed too.
  pump_for(2500ms);
  EXPECT_TRUE(velumo->running());
  EXPECT_EQ(backdrop(), "default_backdrop");
  EXPECT_EQ(close(), 0);
}

TEST_F(VelumoTest, ClosingWhileATickWaitsForAPageThatNeverLoads) {
  // The negative delay stands for an answer that never comes, so the page is still loading when
  // the window is closed.
  weather->serve(kWeatherPath, {.body = weather_page(kSunny), .delay = -1ms});
  start();
  pump_for(4s);  // ticks wait for the page
  EXPECT_EQ(probe.pointer(), std::make_pair(5, 5)) << "no nudge while the page loads";
  EXPECT_EQ(close(), 0);
}

TEST_F(VelumoTest, WeatherServerDownAtStartIsTriedAgainUntilItAnswers) {
  // The port is noted while the server still exists, because the new server must listen where the
  // program was told to look.
  const int port = weather->port();
  weather.reset();  // nothing listens on the weather port
  // The host is named here because the fixture has no weather server left to name; without a
  // weather host the program would show its own weather page.
  start(kProgram, {"--weather-host=127.0.0.1:" + std::to_string(port)});
  // Longer than the 3 s between tries, so the failure has time to happen again before the check
  // that it is said once.
  pump_for(4s);
  EXPECT_EQ(backdrop(), "default_backdrop");
  weather.emplace(port);
  weather->serve(kWeatherPath, {.body = weather_page(kSunny)});
  EXPECT_TRUE(backdrop_becomes("sunny", kSceneWithin)) << "shows: " << backdrop();
  // Again longer than the time between tries: a retry still running after the page has loaded
  // would show as a second request.
  pump_for(4s);
  EXPECT_EQ(weather->requests(kWeatherPath), 1) << "a page that has loaded is not loaded again";
  const std::string err = velumo->stderr_text();
  const std::string said =
      "/index.php?c=code&id=31&icon=1&num=3: Could not connect to 127.0.0.1: Connection refused; "
      "trying again every 3 s\n";
  EXPECT_THAT(err, HasSubstr(said));
  // The text was found above, so the first and the last place being equal means it stands there
  // exactly once.
  EXPECT_EQ(err.find(said), err.rfind(said)) << "the same failure is said once:\n" << err;
  EXPECT_EQ(close(), 0);
}

TEST_F(VelumoTest, ClosingWhileTheEngineNeverAnswers) {
  // Loads, then its script never yields: the engine cannot answer the
  // scene update's questions.
  weather->serve(
      kWeatherPath,
      {.body = weather_page(kSunny) + "<script>setTimeout(() => { for (;;) {} }, 300);</script>"});
  start();
  // The endless loop starts 300 ms after the script runs, which lets the page load first and then
  // blocks the engine.
  pump_for(5s);  // a tick now waits for the engine
  EXPECT_EQ(close(), 0);
}

TEST_F(RadioTest, PlaysWithinFiveSecondsOfStartAndStopsWhenClosed) {
  serve_radio("tone.ogg", "audio/ogg");
  // Measured before the start, so that sound from elsewhere cannot pass for the radio.
  EXPECT_LT(sink->recent_rms(), kSilence) << "sound before the program started";
  start();
  EXPECT_TRUE(heard_within(5s)) << "no sound within 5 s; RMS " << sink->recent_rms();
  EXPECT_EQ(close(), 0);
  // Sound already on its way gets a second to die out before the sink is measured again.
  pump_for(1s);
  EXPECT_LT(sink->recent_rms(), kSilence) << "sound after the window was closed";
}

struct StreamFormat {
  const char* name;
  const char* file;
  const char* type;
};

// GoogleTest finds this by the parameter's type and prints the name; otherwise a failure would
// show the struct's raw bytes.
void PrintTo(const StreamFormat& format, std::ostream* out) { *out << format.name; }

// RadioTest is already a test fixture, so just the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RadioFormatTest : public RadioTest, public ::testing::WithParamInterface<StreamFormat> {};

TEST_P(RadioFormatTest, PlaysTheStream) {
  serve_radio(GetParam().file, GetParam().type);
  start();
  EXPECT_TRUE(heard_within(8s)) << GetParam().name << ": no sound; RMS " << sink->recent_rms()
                                << "\n"
                                << velumo->stderr_text();
  EXPECT_EQ(close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, RadioFormatTest,
                         ::testing::Values(StreamFormat{"OggVorbis", "tone.ogg", "audio/ogg"},
                                           StreamFormat{"Mp3", "tone.mp3", "audio/mpeg"},
                                           StreamFormat{"AacInMp4", "tone.m4a", "audio/mp4"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VelumoTest, OnTheDemoSiteTheBackdropFollowsTheChangingWeather) {
  // With changes 5 s apart, the four weathers pass within the first minute, while the backdrop
  // still follows the page.
  DemoSiteRun site({"--change-seconds", "5"});
  start(kProgram, {"--weather-host=" + site.weather_host(), "--radio-host=" + site.radio_host()});
  std::vector<std::string> seen;
  pump_until(
      [&] {
        const std::string now = backdrop();
        // Keeps changes, not readings: default, default, sunny, sunny, rain become default, sunny,
        // rain. Empty readings are skipped.
        if (!now.empty() && (seen.empty() || seen.back() != now)) seen.push_back(now);
        // Five entries are the default and four weathers. If they do not come in time, the check
        // below prints those that did.
        return seen.size() >= 5;
      },
      30s);
  EXPECT_THAT(seen, ::testing::ElementsAre("default_backdrop", "sunny", "rain", "rainy", "snowy"));
  EXPECT_EQ(close(), 0);
  EXPECT_TRUE(site.program().running());
}

// With no display, the program ends before it looks at anything else: the
// buses the session names, however dead, go unmentioned.
struct NoDisplay {
  const char* name;
  // The buses named in place of the test's own, if any.
  std::optional<std::string> session_bus, accessibility_bus;
};

void PrintTo(const NoDisplay& c, std::ostream* out) { *out << c.name; }

class VelumoWithoutDisplay : public ::testing::TestWithParam<NoDisplay> {};

TEST_P(VelumoWithoutDisplay, SaysWhichDisplaysItTriedInOneLineAndFails) {
  // No Wayland socket in a runtime folder of its own.
  TempDir runtime;
  // Declared outside the block so that the program outlives the variables set for its start.
  std::optional<Program> velumo;
  {
    // Without WAYLAND_DISPLAY a client tries wayland-0 in the runtime folder. An empty folder
    // keeps it from finding the socket of a session the tests run in.
    const ScopedVariable runtime_folder("XDG_RUNTIME_DIR", runtime.path().string());
    // Filled only when the case names a bus; otherwise the test's own address stays in force.
    std::optional<ScopedVariable> session_bus, accessibility_bus;
    if (GetParam().session_bus)
      session_bus.emplace("DBUS_SESSION_BUS_ADDRESS", GetParam().session_bus);
    if (GetParam().accessibility_bus)
      accessibility_bus.emplace("AT_SPI_BUS_ADDRESS", GetParam().accessibility_bus);
    // The names listed are variables the program is started without, which is why its message
    // calls both displays not set.
    velumo.emplace(kProgram, std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY", "GDK_BACKEND"});
  }
  const std::optional<int> status = velumo->wait_exit(10s);
  // Stops here if the program is still running, since the next line reads the status.
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  // The whole of stderr is compared, so a single word about a dead bus would fail the test.
  EXPECT_EQ(velumo->stderr_text(),
            "velumo: cannot open a display: tried Wayland \"wayland-0\" (WAYLAND_DISPLAY is not "
            "set) and X11 (DISPLAY is not set)\n");
}

// Both cases expect the same text; the second names sockets in a folder that does not exist.
INSTANTIATE_TEST_SUITE_P(Sessions, VelumoWithoutDisplay,
                         ::testing::Values(NoDisplay{"TheTestsOwnBus", std::nullopt, std::nullopt},
                                           NoDisplay{"DeadBusesNamed",
                                                     "unix:path=/nonexistent/velumo/bus",
                                                     "unix:path=/nonexistent/velumo/at-spi/bus_0"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velumo

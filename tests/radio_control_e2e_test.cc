// The radio under the listener's control: a pause from the desktop's media
// controls holds, play brings it back; a radio that stalls is an outage.
#include <sstream>
#include <string>

#include "demo/content.h"
#include "tests/support/plain_http_server.h"
#include "tests/support/session_bus.h"
#include "tests/support/velumo_fixture.h"
#include "radio/radio_watch.h"

namespace velumo {
namespace {

using ::testing::HasSubstr;
using namespace velumo::testing;

std::string wav_text(int seconds) {
  const std::vector<std::uint8_t> wav = demo::tune_wav(seconds);
  return std::string(wav.begin(), wav.end());
}

// A looped file from a server that ignores Range: when the loop seeks back to
// the start, the engine asks for a range, gets the whole file with status
// 200, and fails the element with a network error; yet it still counts the
// page as playing audio. The watch hears silence, not the engine's word.
TEST_F(RadioTest, LoopThatStallsOnAServerWithoutRangesIsHeardAgainWithinThirtySeconds) {
  PlainHttpServer file("audio/wav", wav_text(8));
  radio->serve("/", {.body = "<!DOCTYPE html><html><body><audio autoplay loop src=\"" +
                             file.url("/tone.wav") + "\"></audio></body></html>"});
  start();
  ASSERT_TRUE(heard_within(30s)) << "the file never played; RMS " << sink->recent_rms();
  ASSERT_TRUE(pump_until([&] { return sink->recent_rms() < kSilence; }, 20s))
      << "the loop did not fall silent: the case is not reproduced";
  EXPECT_TRUE(heard_within(30s)) << "not heard within 30 s of falling silent";
  EXPECT_THAT(velumo->stderr_text(), HasSubstr("it has been silent for 10 s"));
  EXPECT_GT(file.range_requests(), 0) << "the engine never asked for a range: not the case";
  EXPECT_EQ(close(), 0);
}

constexpr const char* kMprisPath = "/org/mpris/MediaPlayer2";
constexpr const char* kMprisRoot = "org.mpris.MediaPlayer2";
constexpr const char* kMprisPlayer = "org.mpris.MediaPlayer2.Player";

// The radio on a live stream, with the desktop's media controls on the
// test's own session bus: what a media panel, the media keys or playerctl
// would use.
class MediaControlsTest : public RadioTest {
 protected:
  void SetUp() override {
    RadioTest::SetUp();
    if (IsSkipped()) return;
    bus.emplace();
    radio->stream("/live.wav", demo::tune_wav(4));
    radio->serve("/", {.body = "<!DOCTYPE html><html><head><title>Station Seven</title></head>"
                               "<body><audio src=\"/live.wav\" autoplay></audio></body></html>"});
  }

  // The player the engine puts on the bus for the radio page, once it plays.
  std::string player() {
    std::vector<std::string> names;
    EXPECT_TRUE(pump_until([&] { return !(names = bus->names("org.mpris.MediaPlayer2.")).empty(); },
                           30s))
        << "no media player on the bus";
    return names.empty() ? "" : names.front();
  }

  // Calls a method of the player, as a media panel does; "" or why it failed.
  std::string command(const std::string& name, const char* method) {
    std::string error;
    bus->call(name, kMprisPath, kMprisPlayer, method, nullptr, &error);
    return error;
  }

  std::string string_property(const std::string& name, const char* interface,
                              const char* property) {
    const VariantPtr value = bus->property(name, kMprisPath, interface, property);
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) return "(none)";
    return g_variant_get_string(value.get(), nullptr);
  }

  std::string radio_line(const std::string& what) const {
    return "velumo: playing the radio " + radio->url("/") + ": " + what;
  }

  // Pauses the radio with `method` of the player `name`: the stream goes
  // silent, Velumo says it is the listener's pause, and for `hold` nothing
  // is heard and the page is not loaded again.
  void pause_and_hold(const std::string& name, const char* method, std::chrono::seconds hold) {
    ASSERT_EQ(command(name, method), "");
    EXPECT_TRUE(pump_until([&] { return sink->recent_rms() < kSilence; }, 10s)) << "still heard";
    const std::string paused = radio_line("paused by the listener");
    EXPECT_TRUE(pump_until(
        [&] { return velumo->stderr_text().find(paused) != std::string::npos; }, 10s))
        << velumo->stderr_text();
    EXPECT_FALSE(heard_within(hold)) << "the pause did not hold";
    EXPECT_EQ(radio->requests("/"), 1) << "the paused page was loaded again";
  }

  std::optional<SessionBus> bus;
};

// A pause from the media controls holds for as long as the listener wants:
// the stream stays silent and the page is not loaded again; play, and it is
// heard again. One line for each.
TEST_F(MediaControlsTest, PauseHoldsWithNoReloadAndPlayBringsTheRadioBack) {
  start();
  ASSERT_TRUE(heard_within(30s)) << "the stream never played; RMS " << sink->recent_rms();
  const std::string name = player();
  ASSERT_FALSE(name.empty());

  pause_and_hold(name, "Pause", 60s);

  ASSERT_EQ(command(name, "Play"), "");
  EXPECT_TRUE(heard_within(30s)) << "not heard after play";
  const std::string played = radio_line("played again by the listener");
  EXPECT_TRUE(pump_until(
      [&] { return velumo->stderr_text().find(played) != std::string::npos; }, 10s));
  const std::string said = velumo->stderr_text();
  EXPECT_EQ(said.find("it has been silent"), std::string::npos) << said;
  EXPECT_EQ(occurrences(said, "velumo: playing the radio"), 2) << said;
  EXPECT_EQ(close(), 0);
}

// The other ways the media controls pause (the media keys send PlayPause;
// some panels offer Stop): each is the listener's pause too, which the radio
// watch leaves alone for longer than an outage's 10 s of silence, and Play
// brings the radio back.
class MediaControlsPauseTest : public MediaControlsTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(MediaControlsPauseTest, IsTheListenersPauseAndPlayBringsTheRadioBack) {
  start();
  ASSERT_TRUE(heard_within(30s)) << "the stream never played; RMS " << sink->recent_rms();
  const std::string name = player();
  ASSERT_FALSE(name.empty());

  pause_and_hold(name, GetParam(), 20s);

  ASSERT_EQ(command(name, "Play"), "");
  EXPECT_TRUE(heard_within(30s)) << "not heard after play";
  const std::string said = velumo->stderr_text();
  EXPECT_EQ(said.find("it has been silent"), std::string::npos) << said;
  EXPECT_EQ(close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, MediaControlsPauseTest, ::testing::Values("PlayPause", "Stop"),
                         [](const auto& info) { return std::string(info.param); });

// The desktop lists the radio as Velumo's, with the station page's title.
TEST_F(MediaControlsTest, TheRadioIsListedAsVelumoWithThePagesTitle) {
  start();
  ASSERT_TRUE(heard_within(30s));
  const std::string name = player();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(string_property(name, kMprisRoot, "Identity"), "Velumo") << name;
  EXPECT_THAT(name, ::testing::StartsWith("org.mpris.MediaPlayer2." + std::string(VELUMO_APP_ID) + "."));
  std::string title;
  EXPECT_TRUE(pump_until(
      [&] {
        const VariantPtr metadata = bus->property(name, kMprisPath, kMprisPlayer, "Metadata");
        const char* text = nullptr;
        if (metadata && g_variant_lookup(metadata.get(), "xesam:title", "&s", &text)) title = text;
        return title == "Station Seven";
      },
      10s))
      << "title \"" << title << "\"";
  EXPECT_EQ(close(), 0);
}

// A normal run on a session bus like a desktop's (it starts the
// accessibility bus when asked), with the engine's elements installed: the
// radio plays and is listed, the window closes with 0, and the terminal
// holds no line but Velumo's own, not even as the pages' processes end.
TEST_F(MediaControlsTest, ANormalRunAndItsCloseSayNothingButVelumosOwnLines) {
  start();
  ASSERT_TRUE(heard_within(30s)) << "the stream never played; RMS " << sink->recent_rms();
  ASSERT_FALSE(player().empty());
  EXPECT_EQ(close(), 0);
  std::istringstream lines(velumo->stderr_text());
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(line.starts_with("velumo: ")) << "not ours: " << line;
}

}  // namespace
}  // namespace velumo

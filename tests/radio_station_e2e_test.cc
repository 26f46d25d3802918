// Stations played through Velumo's own radio page: a playlist whose first
// stream is dead, a stream's own address, and a name found in a stand-in for
// the station directory, all served by the test's own servers.
#include <string>

#include "demo/content.h"
#include "radio/radio_watch.h"
#include "tests/support/session_bus.h"
#include "tests/support/velumo_fixture.h"

namespace velumo {
namespace {

using ::testing::HasSubstr;
using namespace velumo::testing;

constexpr const char* kUuid = "960e57c5-0601-11e8-ae97-52543be04c81";

class StationTest : public RadioTest {
 protected:
  void SetUp() override {
    RadioTest::SetUp();
    if (IsSkipped()) return;
    radio.reset();  // no radio host: the station is the radio
    stations.emplace();
    stations->stream("/groove-128.wav", demo::tune_wav(4));
  }

  bool said(const std::string& line) {
    return pump_until([&] { return velumo->stderr_text().find(line) != std::string::npos; }, 20s);
  }

  std::optional<TestServer> stations;
};

// The first entry is gone (404), the second plays: heard within 15 s, under
// the playlist's title in the desktop's media controls, and the first named.
TEST_F(StationTest, APlaylistWhoseFirstStreamIsDeadIsHeardThroughItsSecond) {
  SessionBus bus;
  stations->serve(
      "/groove.pls",
      {.content_type = "audio/x-scpls",
       .body = "[playlist]\r\nNumberOfEntries=2\r\nFile1=" + stations->url("/gone-128.mp3") +
               "\r\nTitle1=Groove Salad\r\nFile2=" + stations->url("/groove-128.wav") +
               "\r\nTitle2=Groove Salad\r\nLength2=-1\r\nVersion=2\r\n"});
  stations->serve("/gone-128.mp3", {.content_type = "text/html", .body = "gone", .status = 404});
  start(kProgram, {"--station", stations->url("/groove.pls")});
  EXPECT_TRUE(heard_within(15s)) << "not heard; RMS " << sink->recent_rms();
  EXPECT_EQ(stations->requests("/groove.pls"), 1);
  EXPECT_GE(stations->requests("/gone-128.mp3"), 1);

  std::vector<std::string> players;
  ASSERT_TRUE(
      pump_until([&] { return !(players = bus.names("org.mpris.MediaPlayer2.")).empty(); }, 30s));
  std::string title;
  EXPECT_TRUE(pump_until(
      [&] {
        const VariantPtr metadata = bus.property(players.front(), "/org/mpris/MediaPlayer2",
                                                 "org.mpris.MediaPlayer2.Player", "Metadata");
        const char* text = nullptr;
        if (metadata && g_variant_lookup(metadata.get(), "xesam:title", "&s", &text)) title = text;
        return title == "Groove Salad";
      },
      10s))
      << "title \"" << title << "\"";
  // The dead entry is named, once.
  const std::string gone = "velumo: playing the station \"Groove Salad\": its stream " +
                           stations->url("/gone-128.mp3") + " does not play; trying the next\n";
  EXPECT_TRUE(said(gone)) << velumo->stderr_text();
  EXPECT_EQ(velumo->stderr_text().find("velumo: playing the radio"), std::string::npos)
      << velumo->stderr_text();
  EXPECT_EQ(close(), 0);
  EXPECT_EQ(occurrences(velumo->stderr_text(), gone), 1) << velumo->stderr_text();
  EXPECT_EQ(occurrences(velumo->stderr_text(), "does not play"), 1) << velumo->stderr_text();
}

// A pause from the desktop's media controls holds on Velumo's own page as on
// any: silent, said once, neither the page nor the playlist loaded again;
// play brings it back.
TEST_F(StationTest, APauseFromTheMediaControlsHoldsAndPlayBringsTheStationBack) {
  SessionBus bus;
  stations->serve("/groove.pls", {.content_type = "audio/x-scpls",
                                  .body = "[playlist]\nFile1=" + stations->url("/groove-128.wav") +
                                          "\nTitle1=Groove Salad\n"});
  start(kProgram, {"--station", stations->url("/groove.pls")});
  ASSERT_TRUE(heard_within(15s)) << "not heard; RMS " << sink->recent_rms();
  std::vector<std::string> players;
  ASSERT_TRUE(
      pump_until([&] { return !(players = bus.names("org.mpris.MediaPlayer2.")).empty(); }, 30s));
  const auto command = [&](const char* method) {
    std::string error;
    bus.call(players.front(), "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player", method,
             nullptr, &error);
    return error;
  };
  const int streamed = stations->requests("/groove-128.wav");
  ASSERT_EQ(command("Pause"), "");
  EXPECT_TRUE(pump_until([&] { return sink->recent_rms() < kSilence; }, 10s)) << "still heard";
  EXPECT_TRUE(said("velumo: playing the radio velumo://radio/: paused by the listener"))
      << velumo->stderr_text();
  EXPECT_FALSE(heard_within(RadioWatch::kFirstWait + 2 * RadioWatch::kLookEvery))
      << "the pause did not hold";
  EXPECT_EQ(stations->requests("/groove.pls"), 1);
  EXPECT_EQ(stations->requests("/groove-128.wav"), streamed) << "the page was loaded again";
  ASSERT_EQ(command("Play"), "");
  EXPECT_TRUE(heard_within(30s)) << "not heard after play";
  EXPECT_EQ(velumo->stderr_text().find("it has been silent"), std::string::npos)
      << velumo->stderr_text();
  EXPECT_EQ(close(), 0);
}

// An extended M3U, as stations serve it, is read and heard.
TEST_F(StationTest, AnExtendedM3uIsHeard) {
  stations->serve("/groove.m3u", {.content_type = "audio/x-mpegurl",
                                  .body = "#EXTM3U\n#EXTINF:-1,Groove Salad\n" +
                                          stations->url("/groove-128.wav") + "\n"});
  start(kProgram, {"--station", stations->url("/groove.m3u")});
  EXPECT_TRUE(heard_within(15s)) << "not heard; RMS " << sink->recent_rms();
  EXPECT_EQ(close(), 0);
}

// The playlist's server is down at start: one line, and heard within 30 s
// of its coming up.
TEST_F(StationTest, APlaylistServerDownAtStartIsHeardOnceItIsUp) {
  const int port = stations->port();
  const std::string playlist = stations->url("/groove.pls");
  stations.reset();
  start(kProgram, {"--station", playlist});
  EXPECT_TRUE(said("velumo: fetching the playlist " + playlist + ": ")) << velumo->stderr_text();
  stations.emplace(port);
  stations->stream("/groove-128.wav", demo::tune_wav(4));
  stations->serve("/groove.pls", {.content_type = "audio/x-scpls",
                                  .body = "[playlist]\nFile1=" + stations->url("/groove-128.wav") +
                                          "\nNumberOfEntries=1\n"});
  EXPECT_TRUE(heard_within(30s)) << "not heard; RMS " << sink->recent_rms();
  EXPECT_EQ(occurrences(velumo->stderr_text(), "velumo: fetching the playlist"), 1)
      << velumo->stderr_text();
  EXPECT_EQ(close(), 0);
}

// A stream's own address plays as it is, with no request of Velumo's own.
TEST_F(StationTest, AStreamsAddressIsHeard) {
  start(kProgram, {"--station=" + stations->url("/groove-128.wav")});
  EXPECT_TRUE(heard_within(15s)) << "not heard; RMS " << sink->recent_rms();
  EXPECT_EQ(close(), 0);
}

// A stand-in for the directory, answering its search and its click as the
// directory does.
class DirectoryTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    if (IsSkipped()) return;
    directory.emplace();
    directory->serve("/json/url/" + std::string(kUuid),
                     {.content_type = "application/json",
                      .body = std::string(R"({"ok":"true","message":"retrieved station url",)") +
                              R"("stationuuid":")" + kUuid + R"(","name":"Groove Salad","url":")" +
                              stations->url("/groove-128.wav") + "\"}"});
  }

  void answer_search(const std::string& json) {
    directory->serve("/json/stations/search", {.content_type = "application/json", .body = json});
  }

  std::optional<TestServer> directory;
};

TEST_F(DirectoryTest, ANameIsFoundHeardSaidOnceAndItsClickCounted) {
  answer_search(std::string(R"([{"changeuuid":"x","stationuuid":")") + kUuid +
                R"(","name":"Groove Salad","url":"https://somafm.example/groovesalad.pls",)"
                R"("url_resolved":")" +
                stations->url("/groove-128.wav") +
                R"(","homepage":"https://somafm.example/","tags":"ambient,downtempo",)"
                R"("country":"The United States Of America","countrycode":"US","codec":"MP3",)"
                R"("bitrate":128,"hls":0,"lastcheckok":1,"clickcount":1432,"votes":5512}])");
  start(kProgram, {"--station", "groove salad", "--station-directory", directory->url("/")});
  EXPECT_TRUE(heard_within(15s)) << "not heard; RMS " << sink->recent_rms();
  EXPECT_TRUE(
      pump_until([&] { return directory->requests("/json/url/" + std::string(kUuid)) == 1; }, 10s));
  EXPECT_EQ(directory->requests("/json/stations/search"), 1);
  const std::string line =
      "velumo: looking up the station \"groove salad\" in the station directory: found Groove "
      "Salad (The United States Of America, MP3, 128 kbit/s)\n";
  EXPECT_EQ(occurrences(velumo->stderr_text(), line), 1) << velumo->stderr_text();
  EXPECT_EQ(close(), 0);
}

TEST_F(DirectoryTest, ANameTheDirectoryDoesNotKnowIsSaidAndTheWindowStays) {
  answer_search("[]");
  start(kProgram, {"--station", "No Such Station", "--station-directory", directory->url("")});
  EXPECT_TRUE(
      said("velumo: looking up the station \"No Such Station\" in the station directory: "
           "it knows no such station; the radio stays silent\n"))
      << velumo->stderr_text();
  EXPECT_TRUE(velumo->running());
  EXPECT_LT(sink->recent_rms(), kSilence);
  EXPECT_EQ(close(), 0);
}

// A directory that is not there yet: said once, tried again after 10 s, and
// heard once it answers.
TEST_F(DirectoryTest, ADirectoryThatCannotBeReachedIsTriedAgainAndThenHeard) {
  const int port = directory->port();
  directory.reset();
  start(kProgram, {"--station", "Groove Salad", "--station-directory",
                   "http://127.0.0.1:" + std::to_string(port)});
  EXPECT_TRUE(said("in the station directory: http://127.0.0.1:" + std::to_string(port)))
      << velumo->stderr_text();
  EXPECT_THAT(velumo->stderr_text(), HasSubstr("; trying again in 10 s"));
  directory.emplace(port);
  answer_search(std::string(R"([{"stationuuid":")") + kUuid + R"(","name":"Groove Salad",)" +
                R"("url_resolved":")" + stations->url("/groove-128.wav") + R"("}])");
  EXPECT_TRUE(heard_within(30s)) << "not heard; RMS " << sink->recent_rms();
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace velumo

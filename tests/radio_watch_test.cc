#include "radio/radio_watch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/fakes/fake_widget_host.h"

namespace velumo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FakeWidgetHost;
using namespace std::chrono_literals;

const std::string kUrl = "http://radio.test/";
const std::string kOutage =
    "it has been silent for 10 s; loading its page again, then after 20 s, 40 s, ... up to every 5 "
    "min until it plays";
const std::string kNoSound = "the page plays no sound; it is left as it is";
std::string back(int seconds) {
  return "it plays again after " + std::to_string(seconds) + " s of silence";
}

TEST(RadioWatchWaits, DoubleFromTenSecondsUpToFiveMinutes) {
  const int waits[] = {10, 20, 40, 80, 160, 300, 300, 300};
  for (int reloads = 0; reloads < 8; ++reloads)
    EXPECT_EQ(RadioWatch::wait_after(reloads).count(), waits[reloads]) << "after " << reloads;
  EXPECT_EQ(RadioWatch::wait_after(1000), 300s);
}

const std::string kPaused = "paused by the listener; it stays paused until they play it again";
const std::string kPlayed = "played again by the listener";

// What the page does from a time on: plays, is silent, is paused by the
// listener, or the view cannot tell.
enum class Sound { plays, silent, paused, unknown };

struct Span {
  int from;  // seconds after the watch started
  Sound sound;
};

struct WatchCase {
  const char* name;
  std::vector<Span> sound;        // in time order, the first from 0
  int until;                      // seconds the watch runs
  std::vector<int> reloads;       // when the page is loaded again
  std::vector<std::string> said;  // "SECONDS: what", in order
};

void PrintTo(const WatchCase& c, std::ostream* out) { *out << c.name; }

// The state of `spans` at `seconds`.
Sound at(const std::vector<Span>& spans, double seconds) {
  Sound now = Sound::silent;
  for (const Span& span : spans) {
    if (span.from <= seconds) now = span.sound;
  }
  return now;
}

class RadioWatchTest : public ::testing::TestWithParam<WatchCase> {};

TEST_P(RadioWatchTest, ReloadsAndSays) {
  const WatchCase& c = GetParam();
  FakeWidgetHost host;
  auto seconds = [&] { return std::chrono::duration<double>(host.now()).count(); };
  auto whole_seconds = [&] { return static_cast<int>(seconds()); };
  host.add_web_view({0, 0, 10, 10}, false);
  testing::FakeWebView& player = host.web_view(0);
  player.page_sound = [&]() -> std::optional<PageSound> {
    switch (at(c.sound, seconds())) {
      case Sound::plays:
        return PageSound::plays;
      case Sound::silent:
        return PageSound::silent;
      case Sound::paused:
        return PageSound::paused;
      case Sound::unknown:
        break;
    }
    return std::nullopt;
  };
  std::vector<int> reloads;
  player.on_reload = [&] { reloads.push_back(whole_seconds()); };
  std::vector<std::string> said;
  RadioWatch watch(host, player, kUrl, [&](const std::string& line) {
    const std::string prefix = "velumo: playing the radio " + kUrl + ": ";
    ASSERT_TRUE(line.starts_with(prefix)) << line;
    said.push_back(std::to_string(whole_seconds()) + ": " + line.substr(prefix.size()));
  });
  watch.start();
  host.advance(std::chrono::seconds(c.until));
  EXPECT_THAT(reloads, ElementsAreArray(c.reloads));
  EXPECT_THAT(said, ElementsAreArray(c.said));
}

// The watch looks every 2 s; the changes fall between two looks.
INSTANTIATE_TEST_SUITE_P(
    Timelines, RadioWatchTest,
    ::testing::Values(
        WatchCase{"PlaysThroughout", {{0, Sound::plays}}, 3600, {}, {}},
        WatchCase{"GapShorterThanTenSecondsIsNoOutage",
                  {{0, Sound::plays}, {21, Sound::silent}, {29, Sound::plays}},
                  600,
                  {},
                  {}},
        // Silent from 21 s, first seen at 22 s: loads at 10 s of silence,
        // then after 20, 40, 80, 160 s and every 300 s.
        WatchCase{"StationGoneForGoodBacksOffToFiveMinutes",
                  {{0, Sound::plays}, {21, Sound::silent}},
                  1300,
                  {32, 52, 92, 172, 332, 632, 932, 1232},
                  {"32: " + kOutage}},
        // Back at 51 s after one load; a second outage starts the waits afresh.
        WatchCase{"EachOutageSaysItsStartAndItsEnd",
                  {{0, Sound::plays},
                   {21, Sound::silent},
                   {51, Sound::plays},
                   {101, Sound::silent},
                   {141, Sound::plays}},
                  200,
                  {32, 112, 132},
                  {"32: " + kOutage, "52: " + back(30), "112: " + kOutage, "142: " + back(40)}},
        WatchCase{"NeverPlaysIsSaidOnceAndNeverLoadedAgain",
                  {{0, Sound::silent}},
                  3600,
                  {},
                  {"20: " + kNoSound}},
        WatchCase{"PlayingLateIsWatchedFromThen",
                  {{0, Sound::silent}, {41, Sound::plays}, {61, Sound::silent}},
                  100,
                  {72, 92},
                  {"20: " + kNoSound, "72: " + kOutage}},
        // A view that cannot tell for a while (say, between two documents)
        // neither ends nor lengthens the silence.
        WatchCase{
            "LooksThatCannotTellAreLeftOut",
            {{0, Sound::plays}, {21, Sound::silent}, {25, Sound::unknown}, {29, Sound::silent}},
            40,
            {32},
            {"32: " + kOutage}},
        WatchCase{"ViewThatCannotTellIsNotWatched", {{0, Sound::unknown}}, 3600, {}, {}},
        // The listener's pause is no outage, however long it lasts.
        WatchCase{"PauseHoldsWithNoReload",
                  {{0, Sound::plays}, {21, Sound::paused}},
                  3600,
                  {},
                  {"22: " + kPaused}},
        WatchCase{"PlayAfterPauseIsSaidAndWatchedAgain",
                  {{0, Sound::plays}, {21, Sound::paused}, {101, Sound::plays}, {151, Sound::silent}},
                  170,
                  {162},
                  {"22: " + kPaused, "102: " + kPlayed, "162: " + kOutage}},
        // Play pressed while the station is away: the silence counts from the play.
        WatchCase{"SilenceAfterPlayIsAnOutageFromThePlay",
                  {{0, Sound::plays}, {21, Sound::paused}, {101, Sound::silent}},
                  140,
                  {112, 132},
                  {"22: " + kPaused, "102: " + kPlayed, "112: " + kOutage}},
        // A pause during an outage ends it: no more loads, no "plays again".
        WatchCase{"PauseEndsAnOutage",
                  {{0, Sound::plays}, {21, Sound::silent}, {41, Sound::paused}},
                  1300,
                  {32},
                  {"32: " + kOutage, "42: " + kPaused}},
        // Paused before the watch heard it play: the page did play; once
        // played again and silent, it is an outage, not "no sound".
        WatchCase{"PausedEarlyCountsAsHavingPlayed",
                  {{0, Sound::paused}, {31, Sound::silent}},
                  60,
                  {42},
                  {"2: " + kPaused, "32: " + kPlayed, "42: " + kOutage}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RadioWatchLines, GoToStderrByDefault) {
  FakeWidgetHost host;
  host.add_web_view({0, 0, 10, 10}, false);
  host.web_view(0).page_sound = [] { return PageSound::silent; };
  RadioWatch watch(host, host.web_view(0), kUrl);
  watch.start();
  ::testing::internal::CaptureStderr();
  host.advance(RadioWatch::kFirstSoundWithin);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "velumo: playing the radio " + kUrl + ": " + kNoSound + "\n");
}

}  // namespace
}  // namespace velumo

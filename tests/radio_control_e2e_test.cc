// The radio under the listener's control: a pause from the desktop's media
// controls holds, play brings it back; a radio that stalls is an outage.
#include <string>

#include "demo/content.h"
#include "tests/support/plain_http_server.h"
#include "tests/support/velumo_fixture.h"
#include "widget/radio_watch.h"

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

}  // namespace
}  // namespace velumo

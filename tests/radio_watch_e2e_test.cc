// The radio comes back by itself: a live stream whose server goes away and
// returns is heard again without a restart; a radio page that never plays is
// left alone.
#include <string>

#include "demo/content.h"
#include "tests/support/velumo_fixture.h"
#include "radio/radio_watch.h"

namespace velumo {
namespace {

using ::testing::HasSubstr;
using namespace velumo::testing;

enum class Fault {
  server_restarts,    // its listeners' connections close, its port refuses for a while
  connection_stalls,  // the listeners' connections stay open and carry nothing more
};

struct Outage {
  const char* name;
  Fault fault;
  bool stream_apart;  // the stream comes from a server of its own, the page stays
  std::chrono::seconds away;
};

void PrintTo(const Outage& c, std::ostream* out) { *out << c.name; }

class StationOutageTest : public RadioTest, public ::testing::WithParamInterface<Outage> {
 protected:
  // The station: the page on the radio port, its endless stream on `stream_server`.
  void serve_station(TestServer& stream_server) {
    stream_server.stream("/live.wav", demo::tune_wav(4));
    radio->serve(
        "/", {.body = "<!DOCTYPE html><html><body><audio src=\"" + stream_server.url("/live.wav") +
                      "\" autoplay></audio></body></html>"});
  }
  TestServer& stream_server() { return GetParam().stream_apart ? *stream : *radio; }

  // The station's server stops, stays away, and starts again on the same port.
  void restart_station() {
    const int port = stream_server().port();
    if (GetParam().stream_apart) {
      stream.reset();
    } else {
      radio.reset();
    }
    EXPECT_TRUE(pump_until([&] { return sink->recent_rms() < kSilence; }, 10s))
        << "still heard with the station away";
    pump_for(GetParam().away);
    if (GetParam().stream_apart) {
      stream.emplace(port);
    } else {
      radio.emplace(port);
    }
    serve_station(stream_server());
  }

  std::optional<TestServer> stream;
};

// The station comes back (or, for a stalled connection, never went), and the
// radio is heard again within 30 s.
TEST_P(StationOutageTest, RadioIsHeardAgainWithinThirtySecondsOfTheReturn) {
  if (GetParam().stream_apart) stream.emplace();
  serve_station(stream_server());
  start();
  ASSERT_TRUE(heard_within(30s)) << "the stream never played; RMS " << sink->recent_rms();
  // The station plays a while before it goes: the watch has looked a few times.
  pump_for(3 * RadioWatch::kLookEvery);
  ASSERT_TRUE(heard_within(2s)) << "the stream stopped by itself";

  if (GetParam().fault == Fault::connection_stalls) {
    stream_server().live("/live.wav").stall_listeners();
    EXPECT_TRUE(pump_until([&] { return sink->recent_rms() < kSilence; }, 10s))
        << "still heard with the connection stalled";
  } else {
    restart_station();
  }
  EXPECT_TRUE(heard_within(30s)) << "not heard within 30 s of the station's return";

  // The watch hears it at its next look and says how long it was away.
  EXPECT_TRUE(pump_until(
      [&] { return velumo->stderr_text().find("it plays again after ") != std::string::npos; },
      10s));
  const std::string said = velumo->stderr_text();
  const std::string radio_line =
      "velumo: playing the radio http://" + radio->host() + "/: ";
  EXPECT_EQ(occurrences(said, radio_line + "it has been silent for 10 s; loading its page again"),
            1)
      << said;
  EXPECT_EQ(occurrences(said, radio_line + "it plays again after "), 1) << said;
  EXPECT_EQ(occurrences(said, "velumo: playing the radio"), 2) << said;
  EXPECT_TRUE(velumo->running());
  EXPECT_EQ(close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outages, StationOutageTest,
    ::testing::Values(
        // The page and its stream from one server, which restarts.
        Outage{"ServerRestartsAwayEightSeconds", Fault::server_restarts, false, 8s},
        // The stream's server alone goes away: the page loads, yet
        // plays nothing; it is loaded again after 10 s of silence (the
        // stream still away) and 20 s later (the stream back).
        Outage{"StreamServerAwayFifteenSeconds", Fault::server_restarts, true, 15s},
        // The network went away under an open connection (a laptop
        // that slept or changed networks): the engine still counts
        // the stream as playing, yet its time stands still.
        Outage{"ConnectionStallsOpen", Fault::connection_stalls, true, 0s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadioTest, PageThatNeverPlaysIsSaidOnceAndNotLoadedAgain) {
  // A player that waits for a click that never comes.
  radio->stream("/live.wav", demo::tune_wav(4));
  radio->serve("/", {.body = "<!DOCTYPE html><html><body><button>Play</button>"
                             "<audio src=\"/live.wav\"></audio></body></html>"});
  start();
  const std::string line = "velumo: playing the radio http://" + radio->host() +
                           "/: the page plays no sound; it is left as it is\n";
  EXPECT_TRUE(pump_until([&] { return velumo->stderr_text().find(line) != std::string::npos; },
                         RadioWatch::kFirstSoundWithin + 20s))
      << velumo->stderr_text();
  // Long enough for a reload after the longest silence the watch allows a
  // page that has played.
  pump_for(RadioWatch::kFirstWait + 2 * RadioWatch::kLookEvery);
  EXPECT_EQ(radio->requests("/"), 1) << "the page was loaded again";
  EXPECT_EQ(occurrences(velumo->stderr_text(), "velumo: playing the radio"), 1)
      << velumo->stderr_text();
  EXPECT_LT(sink->recent_rms(), kSilence);
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace velumo

/*
 * Runs a PulseAudio server and a parec recorder as child processes and measures sound from the raw
 * file that the recorder writes. Start-up goes in order: the server, its socket, PULSE_SERVER, the
 * recorder, then the first recorded data. Times passed to the measuring methods count from the
 * start of the recording, and each is turned into a file offset through kRate and two bytes a
 * sample.
 */
#include "tests/support/sound_sink.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace velumo::testing {
namespace {

constexpr int kRate = 16000;  // mono, 16-bit

}  // namespace

SoundSink::SoundSink() : recording_(dir_.file("recording.raw")) {
  const std::string socket = dir_.file("pulse.sock");
  // Set before the server is spawned, because a child takes its environment at that moment.
  setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  server_.emplace(
      "pulseaudio", std::vector<std::string>{"PULSE_SERVER"},
      std::vector<std::string>{
          "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
          "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
          "--load=module-null-sink sink_name=velumo_sink", "--load=module-always-sink"});
  struct stat info {};
  // The wait also ends when the server exits, so a failed start is reported at once, with its
  // stderr, not after 10 s.
  if (!pump_until([&] { return stat(socket.c_str(), &info) == 0 || !server_->running(); }, 10s) ||
      !server_->running()) {
    throw std::runtime_error("PulseAudio did not start: " + server_->stderr_text());
  }
  // The recorder started next inherits this address and so connects to the private server.
  setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
  recorder_.emplace("parec", std::vector<std::string>{},
                    std::vector<std::string>{"--device=velumo_sink.monitor", "--raw",
                                             "--format=s16le", "--rate=" + std::to_string(kRate),
                                             "--channels=1", "--latency-msec=50"},
                    recording_);
  // More than 0.2 s is over 6400 bytes in the file, which shows that data really flows from the
  // monitor. Silence counts too.
  if (!pump_until([&] { return seconds() > 0.2 || !recorder_->running(); }, 10s) ||
      !recorder_->running()) {
    throw std::runtime_error("parec did not record: " + recorder_->stderr_text());
  }
}

SoundSink::~SoundSink() {
  // The recorder is a client of the server, so it ends first.
  recorder_.reset();
  server_.reset();
  unsetenv("PULSE_SERVER");
}

double SoundSink::seconds() {
  struct stat info {};
  if (stat(recording_.c_str(), &info) != 0) return 0;
  // Two bytes a sample: 64000 bytes are 2 seconds.
  return static_cast<double>(info.st_size) / 2 / kRate;
}

double SoundSink::rms(double from, double to) {
  std::ifstream file(recording_, std::ios::binary);
  // Rounding to a whole sample before doubling keeps the offset even, so a read never starts in
  // the middle of a sample: 0.5 s gives sample 8000, byte 16000.
  const auto first = static_cast<std::streamoff>(std::max(0.0, from) * kRate) * 2;
  const auto count = static_cast<std::size_t>(std::max(0.0, to - from) * kRate);
  std::vector<std::int16_t> samples(count);
  file.seekg(first);
  file.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(count * 2));
  // A span that reaches past the end of the recording gives a short read; only the samples that
  // arrived are averaged.
  const auto got = static_cast<std::size_t>(file.gcount() / 2);
  if (got == 0) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < got; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  // A steady level of 16384 gives 0.5.
  return std::sqrt(sum / static_cast<double>(got)) / 32768.0;
}

double SoundSink::recent_rms(double span) {
  // The file keeps growing, so both ends of the span use one reading of its length.
  const double now = seconds();
  return rms(now - span, now);
}

}  // namespace velumo::testing

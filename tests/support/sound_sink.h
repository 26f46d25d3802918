// A private PulseAudio server whose only sink is a null sink, and a recorder
// of that sink's monitor: what programs started after it play can be
// measured. PULSE_SERVER is set for this process and its children.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/gui_support.h"
#include "tests/support/program.h"

namespace velumo::testing {

class SoundSink {
 public:
  /// Starts the server and the recorder; throws when PulseAudio cannot start.
  SoundSink();
  ~SoundSink();
  SoundSink(const SoundSink&) = delete;
  SoundSink& operator=(const SoundSink&) = delete;

  /// Seconds recorded so far.
  double seconds();
  /// Root mean square of the recording from `from` to `to` seconds, in full scale (0 to 1).
  double rms(double from, double to);
  /// Root mean square of the last `span` seconds.
  double recent_rms(double span = 0.5);

 private:
  TempDir dir_;
  std::optional<Program> server_;
  std::optional<Program> recorder_;
  std::string recording_;
};

}  // namespace velumo::testing

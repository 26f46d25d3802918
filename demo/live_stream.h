// An endless WAV stream, as a radio station sends its live programme: the
// same PCM over and over, in real time, to every listener, with no length.
// Shared by the demo site and the tests' stream server.
#pragma once

#include <libsoup/soup.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "platform/glib/glib_ptr.h"

namespace velumo::demo {

class LiveStream {
 public:
  /// Streams the samples of `wav`, a PCM WAV file with the usual 44-byte
  /// header; throws std::invalid_argument for anything else.
  explicit LiveStream(std::vector<std::uint8_t> wav);
  /// Ends every listener's stream, as drop_listeners() does.
  ~LiveStream();
  LiveStream(const LiveStream&) = delete;
  LiveStream& operator=(const LiveStream&) = delete;

  /// Answers `message` with the stream: 200, audio/wav, chunked, never ending.
  void answer(SoupServerMessage* message);
  /// Closes every listener's connection at once, as a station's server that
  /// stops does.
  void drop_listeners();
  /// Sends nothing more to the listeners there are now, yet leaves their
  /// connections open, as when the network between them and the station
  /// went away; new listeners are streamed to as usual.
  void stall_listeners();
  /// How many listeners are streamed to now.
  std::size_t listeners() const { return listeners_.size(); }

 private:
  struct Listener {
    LiveStream* stream;
    glib::GObjectPtr<SoupServerMessage> message;
    gint64 started_us;       // monotonic time of the answer
    std::uint64_t sent = 0;  // bytes of samples sent so far
    bool stalled = false;    // is sent nothing more
    glib::SignalConnection finished;
  };
  static constexpr gint64 kLeadUs = 500'000;  // sent ahead of real time
  static constexpr guint kTopUpMs = 100;

  static gboolean on_top_up(gpointer self);
  static void on_finished(SoupServerMessage* message, gpointer listener);
  void top_up(Listener& listener);

  std::vector<std::uint8_t> header_;   // the header of an endless stream
  std::vector<std::uint8_t> samples_;  // looped
  std::uint32_t bytes_per_second_ = 0;
  std::list<Listener> listeners_;  // a list: a listener's address stays
  guint top_up_source_ = 0;
};

}  // namespace velumo::demo

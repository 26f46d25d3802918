/*
 * Sends one WAV file's samples round and round to any number of listeners at the pace they are
 * played. answer() sends the header and a first half second, then a shared timer works out from
 * the clock what each listener is due and appends it. The timer runs only while there are
 * listeners: answer() starts it, and it ends itself once the list is empty.
 */
#include "demo/live_stream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace velumo::demo {
namespace {

// Offsets 28, 36 and 40 below hold only for this layout.
constexpr std::size_t kHeaderSize = 44;
constexpr std::uint32_t kEndless = 0xFFFFFFFF;  // the size field of a stream with no end

std::uint32_t read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void write32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

LiveStream::LiveStream(std::vector<std::uint8_t> wav) {
  // Requiring more than the header means samples_ is never empty, which top_up's modulo depends
  // on.
  if (wav.size() <= kHeaderSize || std::memcmp(wav.data(), "RIFF", 4) != 0 ||
      std::memcmp(wav.data() + 8, "WAVEfmt ", 8) != 0 || std::memcmp(wav.data() + 36, "data", 4))
    throw std::invalid_argument("a live stream needs a PCM WAV file with a 44-byte header");
  bytes_per_second_ = read32(wav, 28);
  header_.assign(wav.begin(), wav.begin() + kHeaderSize);
  write32(header_, 4, kEndless);
  write32(header_, 40, kEndless);
  samples_.assign(wav.begin() + kHeaderSize, wav.end());
  if (bytes_per_second_ == 0) throw std::invalid_argument("a live stream needs a byte rate");
}

LiveStream::~LiveStream() {
  drop_listeners();
  if (top_up_source_) g_source_remove(top_up_source_);
}

void LiveStream::answer(SoupServerMessage* message) {
  soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
  soup_message_headers_set_content_type(headers, "audio/wav", nullptr);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  SoupMessageBody* body = soup_server_message_get_response_body(message);
  soup_message_body_set_accumulate(body, FALSE);  // what is sent is let go
  soup_message_body_append(body, SOUP_MEMORY_COPY, header_.data(), header_.size());

  Listener& listener = listeners_.emplace_back(this, glib::retain(message), g_get_monotonic_time());
  listener.finished =
      glib::SignalConnection(message, "finished", G_CALLBACK(on_finished), &listener);
  top_up(listener);
  // One timer serves all listeners, so it is started only when none is running.
  if (!top_up_source_) top_up_source_ = g_timeout_add(kTopUpMs, on_top_up, this);
}

void LiveStream::drop_listeners() {
  // The list is emptied and each handler disconnected before its connection closes, so that
  // on_finished cannot erase from a list being walked.
  std::list<Listener> dropped = std::exchange(listeners_, {});
  for (Listener& listener : dropped) {
    listener.finished.disconnect();
    glib::GObjectPtr<GIOStream> connection(
        soup_server_message_steal_connection(listener.message.get()));
    if (connection) g_io_stream_close(connection.get(), nullptr, nullptr);
  }
}

void LiveStream::stall_listeners() {
  for (Listener& listener : listeners_) listener.stalled = true;
}

void LiveStream::top_up(Listener& listener) {
  // The amount due comes from the total time elapsed, so late timer ticks do not add up to a lag.
  // At 44,100 bytes a second, 22,050 are due at the start and 463,050 after 10 seconds.
  const gint64 due_us = g_get_monotonic_time() - listener.started_us + kLeadUs;
  const auto due = static_cast<std::uint64_t>(due_us) * bytes_per_second_ / 1'000'000;
  if (due <= listener.sent) return;
  SoupMessageBody* body = soup_server_message_get_response_body(listener.message.get());
  std::uint64_t missing = due - listener.sent;
  while (missing > 0) {
    // sent counts across repeats, so the remainder is the place in the loop. A piece stops at the
    // end of the samples, and the next one starts again at 0.
    const std::size_t at = listener.sent % samples_.size();
    const std::size_t piece = std::min<std::uint64_t>(missing, samples_.size() - at);
    soup_message_body_append(body, SOUP_MEMORY_COPY, samples_.data() + at, piece);
    listener.sent += piece;
    missing -= piece;
  }
  soup_server_message_unpause(listener.message.get());
}

gboolean LiveStream::on_top_up(gpointer data) {
  auto* self = static_cast<LiveStream*>(data);
  for (Listener& listener : self->listeners_) {
    if (!listener.stalled) self->top_up(listener);
  }
  if (!self->listeners_.empty()) return G_SOURCE_CONTINUE;
  // Cleared so that answer() starts a new timer and the destructor does not remove one that is
  // gone.
  self->top_up_source_ = 0;
  return G_SOURCE_REMOVE;
}

void LiveStream::on_finished(SoupServerMessage*, gpointer data) {
  auto* listener = static_cast<Listener*>(data);
  // Found by its address; after this the listener no longer exists.
  std::erase_if(listener->stream->listeners_,
                [&](const Listener& each) { return &each == listener; });
}

}  // namespace velumo::demo

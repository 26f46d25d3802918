// Fetching from the network: the program's own HTTP requests (the forecast,
// the geocoder, playlists, the station directory), as opposed to the pages,
// which the web views fetch themselves.
//
// All calls and every answer are on the user-interface thread; a request
// never blocks it. Each port sends the same User-Agent on every request
// ("Velumo/1.00"), follows redirects, checks an https: server's certificate
// against the system's trusted authorities (refusing it otherwise, with no
// exception), and gives up on a request that takes longer than its timeout.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/text.h"

namespace velumo {

/// What came back for one request.
struct HttpAnswer {
  /// The HTTP status of the answer, or nothing when no answer came (the
  /// host was not found, the connection was refused or reset, the
  /// certificate was refused, the timeout ran out, the body was too large).
  std::optional<int> status = std::nullopt;
  /// The body as it came, decoded from its transfer encoding; may be cut
  /// off when the connection broke midway; empty when there is no status.
  Text body = {};
  /// The Content-Type header's value, "" when there was none.
  Text content_type = {};
  /// Why no answer came, or why the body is incomplete, in the system's
  /// words ("Could not connect to 127.0.0.1: Connection refused",
  /// "refused its certificate: it is signed by an authority the system does
  /// not trust"); "" when the whole answer came.
  Text failure = {};
};

/// One request under way. Destroying it cancels the request: its callback is
/// then never called.
class HttpRequest {
 public:
  virtual ~HttpRequest() = default;
};

class Http {
 public:
  /// Receives the answer of a request, once, on the user-interface thread.
  using Done = std::function<void(HttpAnswer)>;

  /// How long a request may take in all, by default.
  static constexpr std::chrono::seconds kTimeout{30};
  /// The largest body taken; a larger one is a failure.
  static constexpr std::size_t kMaxBody = 4 * 1024 * 1024;

  virtual ~Http() = default;

  /// The failure of an answer whose body is larger than kMaxBody, the same
  /// on every port: "the answer is larger than 4 MiB".
  static Text too_large_failure() {
    static_assert(kMaxBody % (1024 * 1024) == 0, "said in whole MiB");
    return "the answer is larger than " + std::to_string(kMaxBody / (1024 * 1024)) + " MiB";
  }
  /// The failure of a request that ran out of `timeout`, the same on every
  /// port: "no answer within 30 s", or "no answer within 250 ms".
  static Text timeout_failure(std::chrono::milliseconds timeout) {
    const auto count = timeout.count();
    return "no answer within " + (count % 1000 == 0 ? std::to_string(count / 1000) + " s"
                                                    : std::to_string(count) + " ms");
  }

  /// Starts a GET of `url` (http: or https:) and returns at once. `done` is
  /// called later, never from inside get(), unless the returned request is
  /// destroyed first. Throws velumo::Error only for an address the port
  /// cannot even start a request for.
  [[nodiscard]] virtual std::unique_ptr<HttpRequest> get(
      TextView url, Done done, std::chrono::milliseconds timeout = kTimeout) = 0;
};

}  // namespace velumo

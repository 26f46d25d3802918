// Http on libsoup 3.
//
// One session for the program: it keeps connections alive between requests,
// follows redirects, decodes compressed bodies and trusts what the system
// trusts. Each request sends its message and reads the body a piece at a time
// on the GLib main context, so that a body larger than Http::kMaxBody is
// given up as soon as it is seen to be, and its own timer and cancellable end
// it when its time runs out or its owner lets it go.
//
// It handles: plain and TLS connections, certificates refused in the words
// the web views use, bodies cut off by the server, timeouts, and requests
// destroyed at any moment, also from inside another request's callback. It
// does not handle: other methods than GET, request bodies, cookies, or
// anything the caller would need the response headers for beyond the
// content type. A chunked body that stops between two chunks, without the
// last one, counts as whole: libsoup does not tell it from one that ended.
#pragma once

#include <libsoup/soup.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/glib/glib_ptr.h"
#include "platform/http.h"

namespace velumo::gtk {

class SoupHttp : public Http {
 public:
  /// `user_agent` is sent as the User-Agent of every request ("Velumo/1.00").
  /// Uses the thread-default main context, which must be the UI thread's.
  explicit SoupHttp(TextView user_agent);
  /// Cancels every request under way: none of their callbacks is called.
  ~SoupHttp() override;
  SoupHttp(const SoupHttp&) = delete;
  SoupHttp& operator=(const SoupHttp&) = delete;

  // ^Http
  std::unique_ptr<HttpRequest> get(TextView url, Done done,
                                   std::chrono::milliseconds timeout = kTimeout) override;

 private:
  struct Exchange;
  class Request;

  glib::GObjectPtr<SoupSession> session_;
  std::vector<Exchange*> under_way_;  // alive until each ends or is let go
};

}  // namespace velumo::gtk

// Http on WinHTTP.
//
// One WinHTTP session for the program. Each request makes the system's
// blocking calls on a thread of its own, from the connection to the last
// piece of the body, and then posts that it has ended to a message-only
// window of the UI thread, where its callback runs in the message loop; a
// timer of that window gives up on a request whose time has run out. A
// request let go is only marked: its thread sees that at its next step and
// ends by itself, at the latest when the system's own timeouts (set to the
// request's) run out, and what it posts then finds no one waiting.
//
// It handles: http: and https: with the system's trust, redirects (by the
// system's rule: never from https: to http:), bodies the system decodes,
// certificates refused in words, bodies over the cap, and requests let go at
// any moment, also from inside another request's callback. It does not
// handle: other methods than GET, request bodies, cookies, or proxies that
// ask for a login.
#pragma once

#include <memory>

#include "platform/http.h"

namespace velumo::win32 {

/// Why WinHTTP refused a server's certificate, from the flags of its
/// WINHTTP_CALLBACK_STATUS_SECURE_FAILURE: "refused its certificate: it is
/// signed by an authority the system does not trust", the reasons joined by
/// ", "; "it cannot be checked" when the flags name none we know.
Text certificate_problem(unsigned long secure_failure_flags);

class WinHttp : public Http {
 public:
  /// `user_agent` is sent as the User-Agent of every request ("Velumo/1.00").
  /// Made on the UI thread, whose message loop receives the answers. Throws
  /// velumo::Error when the system cannot open a session.
  explicit WinHttp(TextView user_agent);
  /// Cancels every request under way: none of their callbacks is called.
  ~WinHttp() override;
  WinHttp(const WinHttp&) = delete;
  WinHttp& operator=(const WinHttp&) = delete;

  // ^Http
  std::unique_ptr<HttpRequest> get(TextView url, Done done,
                                   std::chrono::milliseconds timeout = kTimeout) override;

 private:
  struct Session;
  struct Job;
  struct Inbox;
  class Request;

  std::shared_ptr<Session> session_;  // shared with the requests' threads
  std::shared_ptr<Inbox> inbox_;      // the UI thread's alone
};

}  // namespace velumo::win32

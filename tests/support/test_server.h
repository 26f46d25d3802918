// A real HTTP server on 127.0.0.1 for window tests, on the test's own main
// loop: pages are served while the test waits through the event loop.
#pragma once

#include <libsoup/soup.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/live_stream.h"
#include "platform/glib/glib_ptr.h"

namespace velumo::testing {

struct TestPage {
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  int status = 200;
  /// How long the answer is held back; a negative delay never answers.
  std::chrono::milliseconds delay{0};
};

class TestServer {
 public:
  /// Listens on 127.0.0.1 at `port`, or at a free port when it is 0.
  explicit TestServer(int port = 0);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  /// Serves `page` at `path` (query strings are ignored); replaces what was there.
  void serve(const std::string& path, TestPage page);
  /// Streams the PCM WAV file `wav` at `path` live, for ever, as a radio
  /// station does; the streams end when the server does.
  void stream(const std::string& path, std::vector<std::uint8_t> wav);
  /// The live stream at `path`.
  demo::LiveStream& live(const std::string& path) { return *streams_.at(path); }
  /// The port it listens on.
  int port() const { return port_; }
  /// "http://127.0.0.1:PORT" + `path`.
  std::string url(const std::string& path) const;
  /// "127.0.0.1:PORT".
  std::string host() const;
  /// How many requests reached `path`.
  int requests(const std::string& path) const;
  /// The query string of the last request to `path`, "" when none came.
  std::string last_query(const std::string& path) const;

 private:
  // An answer held back until its timeout, which owns it.
  struct Held {
    TestServer* server;
    guint source;
    glib::GObjectPtr<SoupServerMessage> message;
  };
  static gboolean on_delay_over(gpointer held);
  static void on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                         gpointer self);

  glib::GObjectPtr<SoupServer> server_;
  int port_ = 0;
  std::map<std::string, TestPage> pages_;
  std::map<std::string, std::unique_ptr<demo::LiveStream>> streams_;
  std::map<std::string, int> requests_;
  std::map<std::string, std::string> queries_;
  std::vector<guint> held_;  // the timeouts of answers held back
};

}  // namespace velumo::testing

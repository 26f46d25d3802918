// A plain HTTP/1.0 server on 127.0.0.1, as the simplest file servers are:
// every request, whatever its path or Range, gets the one file whole, and the
// connection closes after it. It runs on the test's main loop.
#pragma once

#include <gio/gio.h>

#include <string>

#include "platform/glib/glib_ptr.h"

namespace velumo::testing {

class PlainHttpServer {
 public:
  /// Listens at a port the system picks and answers with `body` of `content_type`.
  PlainHttpServer(std::string content_type, std::string body);
  ~PlainHttpServer();
  PlainHttpServer(const PlainHttpServer&) = delete;
  PlainHttpServer& operator=(const PlainHttpServer&) = delete;

  /// "http://127.0.0.1:PORT" + `path`.
  std::string url(const std::string& path) const;
  /// How many requests came, and how many of them asked for a range.
  int requests() const { return requests_; }
  int range_requests() const { return range_requests_; }

 private:
  static gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*,
                              gpointer self);

  std::string response_;
  glib::GObjectPtr<GSocketService> service_;
  int port_ = 0;
  int requests_ = 0;
  int range_requests_ = 0;
};

}  // namespace velumo::testing

// The local stand-in for the weather site and the radio service, on
// 127.0.0.1 only. Everything it serves is made in memory: no request can
// reach a file.
#pragma once

#include <libsoup/soup.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo/live_stream.h"
#include "platform/glib/glib_ptr.h"

namespace velumo::demo {

/// The ports to listen on, 0 for one the system picks.
struct SitePorts {
  int weather = 8631;
  int radio = 8632;
};

class DemoSite {
 public:
  /// Listens on both ports; throws std::runtime_error saying why it cannot.
  DemoSite(SitePorts ports, int change_ms);
  ~DemoSite();
  DemoSite(const DemoSite&) = delete;
  DemoSite& operator=(const DemoSite&) = delete;

  /// The weather page's address.
  std::string weather_url() const;
  /// The radio page's address.
  std::string radio_url() const;
  /// Takes the radio away for `seconds`, as a station whose server restarts:
  /// its listeners' connections close and its port refuses connections,
  /// then it listens again on the same port.
  void drop_radio(int seconds);

 private:
  static void on_weather(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                         gpointer self);
  static void on_radio(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                       gpointer self);
  static gboolean on_radio_back(gpointer self);

  SitePorts ports_;
  std::string weather_page_;
  std::string radio_page_;
  std::vector<std::uint8_t> tune_;
  LiveStream live_;
  glib::GObjectPtr<SoupServer> weather_;
  glib::GObjectPtr<SoupServer> radio_;  // null while the radio is away
  guint radio_back_source_ = 0;
};

}  // namespace velumo::demo

// The local stand-in for the weather site and the radio service, on
// 127.0.0.1 only, and for the services Velumo's own pages use, in their
// documented form: on the weather port the forecast service (/v1/forecast)
// and the geocoder (/v1/search), on the radio port the live stream's
// playlists (/stream.pls, /stream.m3u) and the station directory (/json/).
// Everything it serves is made in memory: no request can reach a file.
//
// The widget page and the forecast tell the same weather: both read one
// clock, which starts at the first request for either.
#pragma once

#include <libsoup/soup.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo/live_stream.h"
#include "demo/stations.h"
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
  /// "http://127.0.0.1:PORT" of the forecast service and the geocoder.
  std::string services_url() const;
  /// "http://127.0.0.1:PORT" of the station directory and the playlists.
  std::string directory_url() const;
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
  void answer_weather(SoupServerMessage* message, const char* path, GHashTable* query);
  void answer_radio(SoupServerMessage* message, const char* path, GHashTable* query);
  // Milliseconds on the weather clock, which starts at its first reading.
  std::int64_t weather_clock_ms();

  SitePorts ports_;
  int change_ms_;
  gint64 clock_started_us_ = -1;  // -1: not started
  std::string radio_page_;
  std::vector<std::uint8_t> tune_;
  LiveStream live_;
  StationDirectory directory_;
  glib::GObjectPtr<SoupServer> weather_;
  glib::GObjectPtr<SoupServer> radio_;  // null while the radio is away
  guint radio_back_source_ = 0;
};

}  // namespace velumo::demo

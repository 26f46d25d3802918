// velumo-demo-site: the local weather and radio pages that Velumo shows when
// no real site is reachable, and stand-ins for the forecast service, the
// geocoder and the station directory.
//
//   velumo-demo-site [--weather-port N] [--radio-port N] [--change-seconds N]
//                    [--radio-away-after N] [--radio-away-for N]
//
// --radio-away-after N takes the radio away N s after the start, for
// --radio-away-for seconds (15 unless given), as a station whose server
// restarts: Velumo's radio falls silent and comes back by itself. A port of
// 0 is one the system picks; the addresses it serves are printed first.
//
// The weather port also answers as the forecast service (/v1/forecast) and
// the geocoder (/v1/search), so that --forecast-service and
// --geocoding-service may name it; the radio port also serves the live
// stream's playlists (/stream.pls, /stream.m3u) and answers as the station
// directory (/json/stations/search, /json/url/UUID, /json/servers).
#include <glib-unix.h>
#include <glib.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "demo/site.h"

namespace {

bool parse_number(std::string_view text, int low, int high, int& out) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return false;
  out = value;
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: velumo-demo-site [--weather-port N] [--radio-port N] [--change-seconds N]\n"
               "                        [--radio-away-after N] [--radio-away-for N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  velumo::demo::SitePorts ports;
  int change_seconds = 10;
  int away_after = 0;  // 0: the radio stays
  int away_for = 15;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 == argc) return usage();
    const std::string_view value = argv[++i];
    const bool ok = option == "--weather-port"       ? parse_number(value, 0, 65535, ports.weather)
                    : option == "--radio-port"       ? parse_number(value, 0, 65535, ports.radio)
                    : option == "--change-seconds"   ? parse_number(value, 1, 3600, change_seconds)
                    : option == "--radio-away-after" ? parse_number(value, 1, 86400, away_after)
                    : option == "--radio-away-for"   ? parse_number(value, 1, 86400, away_for)
                                                     : false;
    if (!ok) return usage();
  }

  try {
    velumo::demo::DemoSite site(ports, change_seconds * 1000);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      g_unix_signal_add(
          signal,
          [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
          },
          loop);
    }
    struct Away {
      velumo::demo::DemoSite& site;
      int seconds;
    } away{site, away_for};
    if (away_after > 0) {
      g_timeout_add_seconds(
          static_cast<guint>(away_after),
          [](gpointer data) -> gboolean {
            auto* away = static_cast<Away*>(data);
            away->site.drop_radio(away->seconds);
            return G_SOURCE_REMOVE;
          },
          &away);
    }
    std::printf(
        "velumo-demo-site: weather page at %s\nvelumo-demo-site: radio page at %s\n"
        "velumo-demo-site: forecast and geocoding services at %s (/v1/forecast, /v1/search)\n"
        "velumo-demo-site: station directory at %s (/json/), playlists %s/stream.pls, "
        "%s/stream.m3u\n",
        site.weather_url().c_str(), site.radio_url().c_str(), site.services_url().c_str(),
        site.directory_url().c_str(), site.directory_url().c_str(), site.directory_url().c_str());
    std::fflush(stdout);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velumo-demo-site: %s\n", error.what());
    return 1;
  }
  return 0;
}

/*
 * Runs two HTTP servers on the loopback address, one for the weather page and its services, one
 * for the radio and its directory, and routes requests by path. listen starts a server whose
 * static handler gets the DemoSite as its data; the handler checks the method, calls the member
 * that answers, and turns an exception into a 500. The radio server can be taken away, and a GLib
 * timer brings it back. Requests and the timer need a running main loop, and the callbacks need
 * the DemoSite alive.
 */
#include "demo/site.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "demo/content.h"
#include "demo/places.h"
#include "demo/services.h"
#include "demo/weathers.h"

namespace velumo::demo {
namespace {

using glib::GErrorPtr;
using glib::GObjectPtr;

constexpr const char* kWeatherPath = "/index.php";
constexpr const char* kStationTitle = "Velumo Demo Radio";
constexpr std::string_view kDirectoryPaths = "/json/";

// The playlists of the live stream, by path.
struct PlaylistKind {
  const char* path;
  const char* content_type;
  std::string (*text)(const std::vector<PlaylistEntry>&);
};
constexpr PlaylistKind kPlaylists[] = {{"/stream.pls", "audio/x-scpls", pls_playlist},
                                       {"/stream.m3u", "audio/x-mpegurl", m3u_playlist}};

// Listens on 127.0.0.1 at `port`, or at a port the system picks when it is
// 0; `port` becomes the one listened on.
GObjectPtr<SoupServer> listen(int& port, SoupServerCallback handler, gpointer self,
                              const char* what) {
  GObjectPtr<SoupServer> server(
      SOUP_SERVER(soup_server_new("server-header", "velumo-demo-site", nullptr)));
  // A null path makes this the handler for all paths, so routing is left to answer_weather and
  // answer_radio.
  soup_server_add_handler(server.get(), nullptr, handler, self, nullptr);
  GObjectPtr<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  GObjectPtr<GSocketAddress> address(
      g_inet_socket_address_new(loopback.get(), static_cast<guint16>(port)));
  GError* raw_error = nullptr;
  const bool listening = soup_server_listen(server.get(), address.get(),
                                            static_cast<SoupServerListenOptions>(0), &raw_error);
  GErrorPtr error(raw_error);
  if (!listening) {
    throw std::runtime_error(std::string("cannot serve the ") + what + " on 127.0.0.1:" +
                             std::to_string(port) + ": " + (error ? error->message : "unknown"));
  }
  // The list and its URIs belong to the caller, hence the full free. When port was 0, the URI
  // tells the number the system picked.
  GSList* uris = soup_server_get_uris(server.get());
  if (uris) port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return server;
}

void answer(SoupServerMessage* message, guint status, const char* type, const void* body,
            std::size_t size) {
  soup_server_message_set_status(message, status, nullptr);
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control",
                               "no-store");
  soup_server_message_set_response(message, type, SOUP_MEMORY_COPY, static_cast<const char*>(body),
                                   size);
}

void answer_error(SoupServerMessage* message, guint status) {
  const std::string body = "<!DOCTYPE html><html><body><h1>" + std::to_string(status) + " " +
                           soup_status_get_phrase(status) + "</h1></body></html>";
  answer(message, status, "text/html; charset=utf-8", body.data(), body.size());
}

// Only GET and HEAD; anything else is refused with 405.
bool readable(SoupServerMessage* message) {
  const char* method = soup_server_message_get_method(message);
  // Pointers are compared, not text: libsoup interns method names, and these constants are
  // interned too.
  if (method == SOUP_METHOD_GET || method == SOUP_METHOD_HEAD) return true;
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Allow",
                               "GET, HEAD");
  answer_error(message, SOUP_STATUS_METHOD_NOT_ALLOWED);
  return false;
}

// The tune, whole or the one range asked for, so that players can seek and loop.
void answer_tune(SoupServerMessage* message, const std::vector<std::uint8_t>& tune) {
  SoupMessageHeaders* request = soup_server_message_get_request_headers(message);
  SoupMessageHeaders* response = soup_server_message_get_response_headers(message);
  soup_message_headers_replace(response, "Accept-Ranges", "bytes");
  if (!soup_message_headers_get_one(request, "Range")) {
    answer(message, SOUP_STATUS_OK, "audio/wav", tune.data(), tune.size());
    return;
  }
  const auto size = static_cast<goffset>(tune.size());
  SoupRange* ranges = nullptr;
  int count = 0;
  if (!soup_message_headers_get_ranges(request, size, &ranges, &count) || count < 1) {
    // A Range header that does not parse is ignored.
    answer(message, SOUP_STATUS_OK, "audio/wav", tune.data(), tune.size());
    return;
  }
  // Only the first range is served, its end cut to the last byte: of 1000 bytes, 900-2000 gives
  // 900 to 999. The numbers are copied out before the ranges are freed.
  goffset start = ranges[0].start, end = std::min(ranges[0].end, size - 1);
  soup_message_headers_free_ranges(request, ranges);
  // The parser lets some unsatisfiable ranges through: check them here.
  if (start < 0 || start > end) {
    // The star form tells the client the full size, from which it can ask again.
    soup_message_headers_replace(response, "Content-Range",
                                 ("bytes */" + std::to_string(size)).c_str());
    answer_error(message, SOUP_STATUS_REQUESTED_RANGE_NOT_SATISFIABLE);
    return;
  }
  soup_message_headers_set_content_range(response, start, end, static_cast<goffset>(tune.size()));
  // Both ends are included, hence the + 1: 900 to 999 is 100 bytes.
  answer(message, SOUP_STATUS_PARTIAL_CONTENT, "audio/wav", tune.data() + start,
         static_cast<std::size_t>(end - start + 1));
}

}  // namespace

// Members are built in the order of their declaration, so tune_ has to stay declared before live_,
// which is made from it.
DemoSite::DemoSite(SitePorts ports, int change_ms)
    : ports_(ports),
      change_ms_(change_ms),
      radio_page_(radio_page()),
      tune_(tune_wav()),
      live_(tune_) {
  weather_ = listen(ports_.weather, on_weather, this, "weather page");
  radio_ = listen(ports_.radio, on_radio, this, "radio page");
  // Comes after both listens because the stations' URLs hold the radio's port, and a port of 0
  // gets its real number only there.
  directory_.set_stations(demo_stations(directory_url()));
}

DemoSite::~DemoSite() {
  // A timer left behind would call on_radio_back with a destroyed object.
  if (radio_back_source_) g_source_remove(radio_back_source_);
  live_.drop_listeners();
  for (SoupServer* server : {weather_.get(), radio_.get()}) {
    if (server) soup_server_disconnect(server);
  }
}

void DemoSite::drop_radio(int seconds) {
  if (!radio_) return;  // away already
  std::printf("velumo-demo-site: the radio is away for %d s\n", seconds);
  std::fflush(stdout);
  // Disconnecting stops the listening but lets requests in progress go on, so the live stream's
  // listeners are dropped first.
  live_.drop_listeners();
  soup_server_disconnect(radio_.get());
  radio_.reset();
  // The early return above keeps this to one timer at a time, so a pending id is not overwritten.
  radio_back_source_ = g_timeout_add_seconds(static_cast<guint>(seconds), on_radio_back, this);
}

gboolean DemoSite::on_radio_back(gpointer data) {
  auto* self = static_cast<DemoSite*>(data);
  // This source ends with the return below; an id kept here would make the destructor remove a
  // source that is gone.
  self->radio_back_source_ = 0;
  try {
    // ports_.radio holds the port first listened on, even one the system picked, so URLs given out
    // earlier still fit. listen can throw, and an exception must not pass into GLib's C code; a
    // failure is printed and radio_ stays null.
    self->radio_ = listen(self->ports_.radio, on_radio, self, "radio page");
    std::printf("velumo-demo-site: the radio is back\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velumo-demo-site: %s\n", error.what());
  }
  std::fflush(stdout);
  return G_SOURCE_REMOVE;
}

// The query string does not change the answer here: answer_weather serves the page by its path
// alone.
std::string DemoSite::weather_url() const {
  return "http://127.0.0.1:" + std::to_string(ports_.weather) + kWeatherPath +
         "?c=code&id=31&icon=1&num=3";
}

std::string DemoSite::radio_url() const {
  return "http://127.0.0.1:" + std::to_string(ports_.radio) + "/";
}

std::string DemoSite::services_url() const {
  return "http://127.0.0.1:" + std::to_string(ports_.weather);
}

std::string DemoSite::directory_url() const {
  return "http://127.0.0.1:" + std::to_string(ports_.radio);
}

std::int64_t DemoSite::weather_clock_ms() {
  // Monotonic, so setting the system's clock does not move the weather. A first reading at
  // 5,000,000 µs gives 0, and one at 7,500,000 µs then gives 2500.
  const gint64 now = g_get_monotonic_time();
  if (clock_started_us_ < 0) clock_started_us_ = now;
  return (now - clock_started_us_) / 1000;
}

void DemoSite::on_weather(SoupServer*, SoupServerMessage* message, const char* path,
                          GHashTable* query, gpointer data) {
  if (!readable(message)) return;
  try {
    static_cast<DemoSite*>(data)->answer_weather(message, path, query);
  } catch (...) {  // nothing thrown goes back into libsoup
    answer_error(message, SOUP_STATUS_INTERNAL_SERVER_ERROR);
  }
}

void DemoSite::on_radio(SoupServer*, SoupServerMessage* message, const char* path,
                        GHashTable* query, gpointer data) {
  if (!readable(message)) return;
  try {
    static_cast<DemoSite*>(data)->answer_radio(message, path, query);
  } catch (...) {  // nothing thrown goes back into libsoup
    answer_error(message, SOUP_STATUS_INTERNAL_SERVER_ERROR);
  }
}

void DemoSite::answer_weather(SoupServerMessage* message, const char* path, GHashTable* query) {
  const std::string_view at = path;
  if (at == kWeatherPath) {
    const std::string page = weather_page(change_ms_, weather_clock_ms());
    return answer(message, SOUP_STATUS_OK, "text/html; charset=utf-8", page.data(), page.size());
  }
  ServiceAnswer reply;
  if (at == "/v1/forecast") {
    const DemoWeather& now = demo_weathers()[demo_weather_at(weather_clock_ms(), change_ms_)];
    reply = forecast_answer(query_of(query), forecast_of(now));
  } else if (at == "/v1/search") {
    reply = geocoding_answer(query_of(query));
  } else {
    return answer_error(message, SOUP_STATUS_NOT_FOUND);
  }
  // Replies of both services, refusals included, leave here chunked, while the directory's carry a
  // length.
  send_answer(message, reply.status, kServiceJson, reply.body, true);
}

void DemoSite::answer_radio(SoupServerMessage* message, const char* path, GHashTable* query) {
  const std::string_view at = path;
  if (at == "/") {
    return answer(message, SOUP_STATUS_OK, "text/html; charset=utf-8", radio_page_.data(),
                  radio_page_.size());
  }
  if (at == "/tune.wav") return answer_tune(message, tune_);
  if (at == "/live.wav") return live_.answer(message);
  for (const PlaylistKind& kind : kPlaylists) {
    if (at != kind.path) continue;
    // Made anew for each request, with the live stream as its one entry.
    const std::string text = kind.text({{directory_url() + "/live.wav", kStationTitle}});
    return answer(message, SOUP_STATUS_OK, kind.content_type, text.data(), text.size());
  }
  // Paths below this prefix are all the directory's, which has a JSON 404 of its own. The client's
  // address and the day let it count repeated clicks once.
  if (at.starts_with(kDirectoryPaths)) {
    const ServiceAnswer reply =
        directory_.answer(at, query_of(query), client_address(message), days_since_epoch());
    return send_answer(message, reply.status, kDirectoryJson, reply.body, false);
  }
  answer_error(message, SOUP_STATUS_NOT_FOUND);
}

}  // namespace velumo::demo

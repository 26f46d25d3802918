/*
 * Turns a request's query table into a Query, answers a forecast request from it, and writes
 * finished answers into libsoup messages. forecast_answer parses the query, takes the clock of the
 * zone asked for, then builds the body; the first step that fails gives a 400. GLib's zones and
 * times sit in owning pointers, so early returns release them. Nothing is kept between calls.
 */
#include "demo/services.h"

#include <algorithm>
#include <memory>

#include "demo/places.h"

namespace velumo::demo {
namespace {

struct ZoneDeleter {
  void operator()(GTimeZone* zone) const { g_time_zone_unref(zone); }
};
struct DateTimeDeleter {
  void operator()(GDateTime* time) const { g_date_time_unref(time); }
};
using ZonePtr = std::unique_ptr<GTimeZone, ZoneDeleter>;
using DateTimePtr = std::unique_ptr<GDateTime, DateTimeDeleter>;

// A zone's name as the zone database spells them ("Europe/Berlin", "GMT",
// "Etc/GMT-8"): nothing that GLib would read as a file's path or an offset.
bool zone_name(const std::string& name) {
  // A '+' may stand inside a name, as in "Etc/GMT+5", but not first, so "+05:00" is refused here.
  if (name.empty() || !g_ascii_isalpha(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return g_ascii_isalnum(c) || c == '/' || c == '_' || c == '-' || c == '+';
  });
}

ZonePtr zone_of(const std::string& name) {
  // Null both for a refused spelling and for a name GLib cannot find, so callers test one thing.
  if (!zone_name(name)) return nullptr;
  return ZonePtr(g_time_zone_new_identifier(name.c_str()));
}

}  // namespace

Query query_of(GHashTable* query) {
  Query out;
  if (!query) return out;
  GHashTableIter each;
  gpointer key = nullptr, value = nullptr;
  g_hash_table_iter_init(&each, query);
  while (g_hash_table_iter_next(&each, &key, &value)) {
    out[static_cast<const char*>(key)] = value ? static_cast<const char*>(value) : "";
  }
  return out;
}

std::optional<PlaceTime> place_time(const ForecastQuery& query) {
  PlaceTime out;
  ZonePtr zone;
  if (query.timezone == "auto") {
    const Place* place = place_near(query.latitude, query.longitude);
    if (place) out.timezone = place->timezone;
    zone = zone_of(out.timezone);
    // Only "auto" falls back to GMT; a zone named in the query that cannot be opened is refused
    // below.
    if (!zone) out.timezone = "GMT", zone.reset(g_time_zone_new_utc());
  } else {
    out.timezone = query.timezone;
    zone = zone_of(out.timezone);
    if (!zone) return std::nullopt;
  }
  // Read once, so that the fields below all tell the same moment, even around midnight.
  DateTimePtr now(g_date_time_new_now(zone.get()));
  out.abbreviation = g_date_time_get_timezone_abbreviation(now.get());
  if (out.timezone == "GMT") out.abbreviation = "GMT";
  // Divided before the cast, as the microseconds overflow an int: UTC+8 is 28,800,000,000 of them,
  // which gives 28800.
  out.utc_offset_seconds = static_cast<int>(g_date_time_get_utc_offset(now.get()) / G_USEC_PER_SEC);
  out.year = g_date_time_get_year(now.get());
  out.month = g_date_time_get_month(now.get());
  out.day = g_date_time_get_day_of_month(now.get());
  out.hour = g_date_time_get_hour(now.get());
  out.minute = g_date_time_get_minute(now.get());
  return out;
}

ServiceAnswer forecast_answer(const Query& query, const ForecastWeather& weather) {
  const ForecastParse parsed = parse_forecast_query(query);
  if (!parsed.query) return {400, service_error(parsed.reason)};
  const std::optional<PlaceTime> time = place_time(*parsed.query);
  if (!time) return {400, service_error("Invalid timezone")};
  // A place lends its elevation only within 30 km, against 300 km for its zone; with none this
  // near, 0 is sent.
  const Place* place = place_near(parsed.query->latitude, parsed.query->longitude, 30);
  return {200, forecast_body(*parsed.query, weather, *time, place ? place->elevation : 0)};
}

void send_answer(SoupServerMessage* message, int status, const char* content_type,
                 const std::string& body, bool chunked) {
  soup_server_message_set_status(message, static_cast<guint>(status), nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  if (soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Origin"))
    soup_message_headers_replace(headers, "Access-Control-Allow-Origin", "*");
  if (!chunked) {
    // Copied, so the caller's string may go as soon as this returns.
    soup_server_message_set_response(message, content_type, SOUP_MEMORY_COPY, body.data(),
                                     body.size());
    return;
  }
  soup_message_headers_replace(headers, "Content-Type", content_type);
  soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
  SoupMessageBody* out = soup_server_message_get_response_body(message);
  soup_message_body_append(out, SOUP_MEMORY_COPY, body.data(), body.size());
  soup_message_body_complete(out);
}

std::string client_address(SoupServerMessage* message) {
  const char* host = soup_server_message_get_remote_host(message);
  return host ? host : "";
}

long days_since_epoch() {
  // Whole division drops the part of a day: 172,799 seconds after the epoch is still day 1.
  return static_cast<long>(g_get_real_time() / G_USEC_PER_SEC / (24 * 60 * 60));
}

}  // namespace velumo::demo

// The stand-in services on a libsoup server: a request's query read, the
// forecast's place clock taken from the system's time zones, and answers
// sent as the services send them (chunked or with a length, never cached,
// open to any origin).
#pragma once

#include <libsoup/soup.h>

#include <optional>
#include <string>

#include "demo/forecast.h"
#include "demo/query.h"

namespace velumo::demo {

/// The content type of the forecast service's and the geocoder's answers.
inline constexpr const char* kServiceJson = "application/json; charset=utf-8";
/// The content type of the station directory's answers.
inline constexpr const char* kDirectoryJson = "application/json";

/// The decoded parameters of a handler's `query` table (which may be null).
Query query_of(GHashTable* query);

/// The clock of the zone `query` asks for: "auto" is the zone of the
/// nearest place the geocoder knows, or GMT far from all of them. Nothing
/// for a zone the system does not know.
std::optional<PlaceTime> place_time(const ForecastQuery& query);

/// The answer to GET /v1/forecast with `query` when the weather is `weather`:
/// the documented body, or the documented refusal with status 400.
ServiceAnswer forecast_answer(const Query& query, const ForecastWeather& weather);

/// Answers `message` with `body` as the services do: `status`,
/// `content_type`, chunked or with a length, never cached, and
/// Access-Control-Allow-Origin: * for a request that names its Origin.
void send_answer(SoupServerMessage* message, int status, const char* content_type,
                 const std::string& body, bool chunked);

/// The client's address ("127.0.0.1"), "" when unknown.
std::string client_address(SoupServerMessage* message);

/// Days since 1 January 1970 now, in UTC.
long days_since_epoch();

}  // namespace velumo::demo

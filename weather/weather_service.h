// Velumo's own weather page, kept up to date: finds the place, fetches its
// forecast, and serves the page made of it at velumo://weather/.
//
// - The place is the one chosen, else the city of the user's time zone (said
//   once, with how to choose another); a zone that names no city gives a page
//   that asks for a place. A name is looked up with the geocoder once per
//   run (its first match, named in the user's language); coordinates are
//   used as they are. A name the geocoder does not know gives a page that
//   says so, and one line.
// - The forecast is fetched at once, then every kRefresh. A failed fetch (or
//   lookup) is tried again after 10 s, 20 s, 40 s, ... and then every
//   kLongestRetry; each new reason is said once, naming the address.
// - The last good forecast is kept in the session's cache and shown at start,
//   marked with its time, until a fetch brings a new one; a failed refresh
//   keeps what is shown and marks it the same way.
// - No answer, however bad, does more than that: the readers never throw.
//
// It does not handle: sending requests (the Http port), reading answers
// (weather/forecast_reader.h, weather/geocoder_reader.h), the page's markup
// (weather/weather_page.h), or the backdrop: the scene update reads the page
// like any weather page.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/http.h"
#include "platform/session.h"
#include "platform/text.h"
#include "platform/web_view.h"
#include "platform/widget_host.h"
#include "weather/forecast.h"
#include "weather/place.h"
#include "weather/weather_page.h"
#include "weather/weather_settings.h"
#include "widget/own_page.h"

namespace velumo::weather {

/// The zone a session's time_zone() names ("Europe/Berlin"): a TZ value, the
/// target of /etc/localtime, the text of /etc/timezone or a Windows key name.
std::optional<Text> zone_of_session(TextView raw);

class WeatherService : public OwnPage {
 public:
  using Seconds = std::chrono::seconds;
  /// Receives each line the service says, without its line end.
  using Say = std::function<void(const std::string&)>;
  /// The time now, in seconds since 1970-01-01 UTC.
  using UnixClock = std::function<std::int64_t()>;

  /// The address the page is served at.
  static constexpr TextView kAddress = "velumo://weather/";
  /// Between two good fetches.
  static constexpr Seconds kRefresh{30 * 60};
  /// The first wait after a failure; each next one doubles, up to kLongestRetry.
  static constexpr Seconds kFirstRetry{10};
  static constexpr Seconds kLongestRetry{300};
  /// How long one request may take.
  static constexpr Seconds kRequestTimeout{30};

  /// Works on `host`'s timers and `http`, keeps the cache in `session`, reads
  /// the time from `clock` (by default the system's); what it says goes to
  /// `say`, or by default where failures are told (report()).
  WeatherService(WidgetHost& host, Http& http, Session& session, WeatherSettings settings,
                 UnixClock clock = {}, Say say = {});
  ~WeatherService() override;
  WeatherService(const WeatherService&) = delete;
  WeatherService& operator=(const WeatherService&) = delete;

  /// Serves the first page into `web` (the cached forecast, or one that
  /// waits) and starts: the lookup or the first fetch goes out now.
  void attach(WebView& web) override;

  /// The wait after `failures` failures in a row (1 or more).
  static Seconds retry_after(int failures);

 private:
  void start();
  void look_up();
  void fetch();
  void looked_up(const HttpAnswer& answer, const Text& url);
  void fetched(const HttpAnswer& answer, const Text& url);
  void failed(const Text& url, const Text& reason);
  void schedule(Seconds wait, void (WeatherService::*step)());
  void show(bool reload = true);
  void say(const std::string& what) const;

  WidgetHost& host_;
  Http& http_;
  Session& session_;
  WeatherSettings settings_;
  UnixClock clock_;
  Say say_;
  WebView* web_ = nullptr;
  PageState page_;
  std::optional<Coordinates> coordinates_;   // of the place, once known
  std::optional<Coordinates> cache_coordinates_;  // of the named place the cache shows
  std::int64_t shown_fetched_at_ = 0;        // when the forecast shown came
  std::unique_ptr<HttpRequest> request_;     // the one under way
  std::unique_ptr<HttpRequest> finished_;    // the last one, kept past its own callback
  std::optional<TimerId> timer_;             // the next step, when one is due
  int failures_ = 0;                         // in a row
  Text last_reason_;                         // the last failure said, "" after a good answer
};

}  // namespace velumo::weather

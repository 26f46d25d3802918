#include "weather/weather_service.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/error.h"
#include "platform/rules/report.h"
#include "platform/rules/translate.h"
#include "weather/forecast_cache.h"
#include "weather/forecast_reader.h"
#include "weather/geocoder_reader.h"
#include "weather/service_requests.h"
#include "weather/time_zone_city.h"

namespace velumo::weather {
namespace {

// TRANSLATORS: the end of a line about the place of the weather; --place and
// place= stay as they are.
constexpr const char* kChooseAPlace =
    tr_noop("choose a place with --place NAME or place= in the settings file");

// What is wrong with an answer, "" when nothing is: no answer, a body cut
// off, what the reader found wrong, or a status other than 200.
Text answer_problem(const HttpAnswer& answer, const Text& read_problem) {
  if (!answer.status) return answer.failure.empty() ? tr("no answer") : answer.failure;
  if (!answer.failure.empty()) return answer.failure;
  const Text code = std::to_string(*answer.status);
  const Text status = "HTTP " + code;
  if (!read_problem.empty()) {
    // TRANSLATORS: {0} is an HTTP status, as in "500"; {1} what is wrong with the answer.
    return *answer.status == 200 ? read_problem
                                 : velumo::fill(tr("HTTP {0}, {1}"), {code, read_problem});
  }
  return *answer.status == 200 ? Text() : status;
}

// Whether the cache holds this place: the same coordinates when they were
// chosen, a named place when a name is to be looked up (its coordinates are
// checked once the geocoder has answered).
bool same_place(const CachedForecast& cached, const std::optional<PlaceSetting>& chosen) {
  const std::optional<Coordinates> coordinates = chosen ? chosen->coordinates : std::nullopt;
  if (!coordinates) return !cached.place_name.empty();
  return cached.place_name.empty() &&
         std::abs(cached.coordinates.latitude - coordinates->latitude) < 1e-4 &&
         std::abs(cached.coordinates.longitude - coordinates->longitude) < 1e-4;
}

// Within about 10 km: the geocoder's coordinates of the place the cache was made for.
bool near(Coordinates a, Coordinates b) {
  return std::abs(a.latitude - b.latitude) < 0.1 && std::abs(a.longitude - b.longitude) < 0.1;
}

std::string seconds(std::chrono::seconds span) {
  const auto count = span.count();
  // TRANSLATORS: a span of time in minutes, as in "5 min".
  if (count % 60 == 0) return velumo::fill(tr("{0} min"), {std::to_string(count / 60)});
  // TRANSLATORS: a span of time in seconds, as in "10 s".
  return velumo::fill(tr("{0} s"), {std::to_string(count)});
}

}  // namespace

std::optional<Text> zone_of_session(TextView raw) {
  if (raw.empty()) return std::nullopt;
  if (const std::optional<TextView> windows = zone_of_windows_time_zone(raw)) return Text(*windows);
  if (raw.find("zoneinfo/") != TextView::npos) return zone_of_localtime_link(raw);
  return zone_of_tz_variable(raw);
}

WeatherService::WeatherService(WidgetHost& host, Http& http, Session& session,
                               WeatherSettings settings, UnixClock clock, Say say)
    : host_(host),
      http_(http),
      session_(session),
      settings_(std::move(settings)),
      clock_(std::move(clock)),
      say_(std::move(say)) {
  if (!clock_) {
    clock_ = [] {
      const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
      return std::int64_t{std::chrono::duration_cast<std::chrono::seconds>(since_1970).count()};
    };
  }
  page_.language = settings_.language;
  page_.units = settings_.units;
}

WeatherService::~WeatherService() {
  if (timer_) host_.stop_timer(*timer_);
}

WeatherService::Seconds WeatherService::retry_after(int failures) {
  Seconds wait = kFirstRetry;
  for (int i = 1; i < failures && wait < kLongestRetry; ++i) wait *= 2;
  return std::min(wait, kLongestRetry);
}

void WeatherService::attach(WebView& web) {
  web_ = &web;
  start();
  show(false);
  if (coordinates_) {
    fetch();
  } else if (page_.status != PageState::Status::no_place) {
    look_up();
  }
}

void WeatherService::start() {
  const std::optional<PlaceSetting>& chosen = settings_.place;
  if (chosen && chosen->coordinates) {
    coordinates_ = chosen->coordinates;
  } else if (chosen) {
    page_.place_name = chosen->name;
  } else {
    const Text raw = session_.time_zone();
    const std::optional<Text> zone = zone_of_session(raw);
    const std::optional<Text> city = zone ? city_of_time_zone(*zone) : std::nullopt;
    if (!city) {
      // TRANSLATORS: {0} is the time zone as the system names it, {1} how to choose a place.
      say(raw.empty() ? velumo::fill(tr("weather: the time zone of the system names no city; {0}"),
                                     {tr(kChooseAPlace)})
                      : velumo::fill(tr("weather: the time zone \"{0}\" names no city; {1}"),
                                     {raw, tr(kChooseAPlace)}));
      page_.status = PageState::Status::no_place;
      return;
    }
    // TRANSLATORS: {0} is a city, {1} a time zone as in "Europe/Berlin", {2} how
    // to choose a place.
    say(velumo::fill(tr("weather: showing {0}, the city of the time zone {1}; {2}"),
                     {*city, *zone, tr(kChooseAPlace)}));
    page_.place_name = city;
  }
  const std::optional<Text> text = session_.read_cache();
  const std::optional<CachedForecast> cached = text ? read_cache(*text) : std::nullopt;
  if (!cached || cached->units != settings_.units || !same_place(*cached, chosen)) return;
  if (!cached->place_name.empty()) page_.place_name = cached->place_name;
  page_.forecast = cached->forecast;
  page_.status = PageState::Status::ready;
  shown_fetched_at_ = cached->fetched_at_unix;
  page_.as_of = local_clock_time(shown_fetched_at_, cached->forecast.utc_offset_seconds);
  if (!chosen || !chosen->coordinates) cache_coordinates_ = cached->coordinates;
}

void WeatherService::look_up() {
  const Text url =
      geocoder_url(settings_.geocoding_service, page_.place_name.value_or(""), settings_.language);
  finished_ = std::move(request_);
  try {
    request_ = http_.get(
        url, [this, url](HttpAnswer answer) { looked_up(answer, url); }, kRequestTimeout);
  } catch (const Error& error) {
    failed(url, error.what());
  }
}

void WeatherService::looked_up(const HttpAnswer& answer, const Text& url) {
  finished_ = std::move(request_);
  const GeocoderRead read = answer.status ? read_geocoder(answer.body) : GeocoderRead{};
  if (const Text problem = answer_problem(answer, read.problem); !problem.empty()) {
    failed(url, problem);
    return;
  }
  if (!read.place) {
    // TRANSLATORS: {0} is the geocoding service's address, {1} the place's name,
    // {2} how to choose a place.
    say(velumo::fill(tr("weather: {0}: no place named \"{1}\" was found; {2}"),
                     {url, page_.place_name.value_or(""), tr(kChooseAPlace)}));
    page_.detail = page_.place_name.value_or("");
    page_.place_name.reset();
    page_.forecast.reset();
    page_.as_of.reset();
    page_.status = PageState::Status::place_not_found;
    show();
    return;
  }
  coordinates_ = read.place->coordinates;
  if (!read.place->name.empty()) page_.place_name = read.place->name;
  if (cache_coordinates_ && !near(*cache_coordinates_, *coordinates_)) {
    // The cache was of another place: it is not shown a moment longer.
    page_.forecast.reset();
    page_.as_of.reset();
    page_.status = PageState::Status::waiting;
    show();
  }
  fetch();
}

void WeatherService::fetch() {
  const Text url = forecast_url(settings_.forecast_service, *coordinates_, settings_.units);
  finished_ = std::move(request_);
  try {
    request_ = http_.get(
        url, [this, url](HttpAnswer answer) { fetched(answer, url); }, kRequestTimeout);
  } catch (const Error& error) {
    failed(url, error.what());
  }
}

void WeatherService::fetched(const HttpAnswer& answer, const Text& url) {
  finished_ = std::move(request_);
  ForecastRead read = answer.status ? read_forecast(answer.body) : ForecastRead{};
  if (const Text problem = answer_problem(answer, read.problem); !problem.empty()) {
    failed(url, problem);
    return;
  }
  // TRANSLATORS: {0} is the forecast service's address.
  if (!last_reason_.empty()) say(velumo::fill(tr("weather: {0}: answers again"), {url}));
  failures_ = 0;
  last_reason_.clear();
  shown_fetched_at_ = clock_();
  page_.forecast = std::move(read.forecast);
  page_.status = PageState::Status::ready;
  page_.as_of.reset();
  show();
  const bool named = !(settings_.place && settings_.place->coordinates);
  try {
    session_.write_cache(write_cache({named ? page_.place_name.value_or("") : Text(),
                                      *coordinates_, settings_.units, *page_.forecast,
                                      shown_fetched_at_}));
  } catch (const Error& error) {
    // TRANSLATORS: {0} is the cache's file, {1} why it could not be written.
    say(velumo::fill(tr("weather: keeping the forecast in {0}: {1}"),
                     {session_.cache_path(), error.what()}));
  }
  schedule(kRefresh, &WeatherService::fetch);
}

void WeatherService::failed(const Text& url, const Text& reason) {
  ++failures_;
  const Seconds wait = retry_after(failures_);
  if (reason != last_reason_) {
    // TRANSLATORS: {0} is the service's address, {1} what went wrong, {2} and
    // {3} spans of time, as in "10 s" and "5 min".
    say(velumo::fill(page_.forecast
                         ? tr("weather: {0}: {1}; keeping the last forecast, trying again in "
                              "{2}, then less often, up to every {3}")
                         : tr("weather: {0}: {1}; trying again in {2}, then less often, up "
                              "to every {3}"),
                     {url, reason, seconds(wait), seconds(kLongestRetry)}));
    last_reason_ = reason;
  }
  if (page_.forecast && !page_.as_of) {
    page_.as_of = local_clock_time(shown_fetched_at_, page_.forecast->utc_offset_seconds);
    show();
  }
  schedule(wait, coordinates_ ? &WeatherService::fetch : &WeatherService::look_up);
}

void WeatherService::schedule(Seconds wait, void (WeatherService::*step)()) {
  if (timer_) host_.stop_timer(*timer_);
  timer_ = host_.add_timer(wait, [this, step] {
    host_.stop_timer(*timer_);
    timer_.reset();
    (this->*step)();
  });
}

void WeatherService::show(bool reload) {
  web_->serve(kAddress, weather_page(page_));
  if (reload) web_->reload(kAddress);
}

void WeatherService::say(const std::string& what) const {
  if (say_) {
    say_(what);
  } else {
    report(what);
  }
}

}  // namespace velumo::weather

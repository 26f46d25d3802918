// What Velumo's own weather page is asked to show, as start-up settles it
// from the command line, the settings file and the user's locale.
//
// Plain data; settings/start_plan.cc fills it, weather/weather_service.h
// uses it.
#pragma once

#include <optional>

#include "platform/text.h"
#include "weather/language.h"
#include "weather/place.h"
#include "weather/service_requests.h"
#include "weather/units.h"

namespace velumo::weather {

struct WeatherSettings {
  /// The place chosen; none: the city of the user's time zone.
  std::optional<PlaceSetting> place;
  Units units = Units::metric;
  Language language = Language::english;  ///< of the page and the geocoder's names
  Text forecast_service = Text(kForecastBase);   ///< base address, no slash at its end
  Text geocoding_service = Text(kGeocoderBase);  ///< base address, no slash at its end
};

}  // namespace velumo::weather

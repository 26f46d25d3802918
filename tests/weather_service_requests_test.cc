/*
 * Compares the addresses built for the forecast and geocoder services with literal text, so the
 * order of the parameters counts too. forecast_url writes rounded coordinates and units, and
 * geocoder_url puts a name through percent_encoded, which is also tested by itself.
 */
#include "weather/service_requests.h"

#include <gtest/gtest.h>

#include <clocale>

namespace velumo::weather {
namespace {

TEST(ServiceRequests, TheForecastOfAPlace) {
  EXPECT_EQ(forecast_url("https://api.open-meteo.com", {52.52, 13.41}, Units::metric),
            "https://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.41"
            "&current=temperature_2m,weather_code,is_day"
            "&daily=weather_code,temperature_2m_max,temperature_2m_min"
            "&forecast_days=3&timezone=auto&temperature_unit=celsius");
  // The base ends in a slash here and must not give "//v1".
  EXPECT_EQ(forecast_url("http://127.0.0.1:8080/", {-33.9, 151.2}, Units::imperial),
            "http://127.0.0.1:8080/v1/forecast?latitude=-33.9&longitude=151.2"
            "&current=temperature_2m,weather_code,is_day"
            "&daily=weather_code,temperature_2m_max,temperature_2m_min"
            "&forecast_days=3&timezone=auto&temperature_unit=fahrenheit");
}

TEST(ServiceRequests, CoordinatesToFourDecimalsInAnyLocale) {
  // A locale with a decimal comma, where one is installed.
  for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
    // setlocale answers null for a locale that isn't installed. The first one found stays on; with
    // neither, the cases run in the current locale.
    if (std::setlocale(LC_ALL, locale)) break;
  }
  const std::pair<Coordinates, const char*> cases[] = {
      {{52.52437, 13.41053}, "latitude=52.5244&longitude=13.4105"},
      {{90, -180}, "latitude=90&longitude=-180"},
      {{0, 0}, "latitude=0&longitude=0"},
      {{-0.00001, 0.00005}, "latitude=0&longitude=0.0001"},
      {{40.1, -74.00001}, "latitude=40.1&longitude=-74"},
  };
  // 52.52437 rounds to 52.5244 and 0.00005 up to 0.0001. -0.00001 rounds to zero and must lose its
  // sign, and trailing zeros go, so -74.00001 is -74.
  for (const auto& [place, expected] : cases) {
    EXPECT_NE(forecast_url("b", place, Units::metric).find(expected), Text::npos) << expected;
  }
  // The locale belongs to the whole process, so it would otherwise leak into later tests.
  std::setlocale(LC_ALL, "C");
}

TEST(ServiceRequests, TheGeocoderSearchWithTheNameEncoded) {
  EXPECT_EQ(geocoder_url("https://geocoding-api.open-meteo.com", "Berlin", Language::english),
            "https://geocoding-api.open-meteo.com/v1/search?name=Berlin&count=1&language=en"
            "&format=json");
  // Both trailing slashes go. Encoding works on UTF-8 bytes, so one Chinese character becomes
  // three escapes.
  EXPECT_EQ(geocoder_url("http://h//", "北京", Language::chinese),
            "http://h/v1/search?name=%E5%8C%97%E4%BA%AC&count=1&language=zh&format=json");
  EXPECT_EQ(percent_encoded("Paris, France"), "Paris%2C%20France");
  EXPECT_EQ(percent_encoded("a&b=c#d?e+f/g%h"), "a%26b%3Dc%23d%3Fe%2Bf%2Fg%25h");
  EXPECT_EQ(percent_encoded("São-Tomé_~."), "S%C3%A3o-Tom%C3%A9_~.");
}

}  // namespace
}  // namespace velumo::weather

/*
 * Builds each request URL on a base stripped of trailing slashes, with coordinates written by
 * decimal() and the name by percent_encoded(), so that neither can bring in a '&' or a locale's
 * decimal comma.
 */
#include "weather/service_requests.h"

#include <charconv>
#include <string>

#include "weather/forecast.h"

namespace velumo::weather {
namespace {

TextView without_trailing_slashes(TextView base) {
  while (base.ends_with('/')) base.remove_suffix(1);
  return base;
}

// Up to 4 decimals, without trailing zeros, "." whatever the locale.
Text decimal(double value) {
  char digits[32];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 4);
  if (error != std::errc()) return "0";  // beyond a coordinate's range: never asked for
  Text text(digits, end);
  // A finite value has a dot here, so only zeros of the fraction go: "52.5200" becomes "52.52",
  // and "10.0000" becomes "10." and then "10".
  text.erase(text.find_last_not_of('0') + 1);
  if (text.ends_with('.')) text.pop_back();
  // -0.00001 is written as "-0.0000" and cut to "-0", which is sent as "0".
  return text == "-0" ? "0" : text;
}

}  // namespace

Text forecast_url(TextView base, Coordinates place, Units units) {
  Text url(without_trailing_slashes(base));
  url += "/v1/forecast?latitude=" + decimal(place.latitude);
  url += "&longitude=" + decimal(place.longitude);
  url += "&current=temperature_2m,weather_code,is_day";
  url += "&daily=weather_code,temperature_2m_max,temperature_2m_min";
  url += "&forecast_days=" + std::to_string(kForecastDays);
  url += "&timezone=auto&temperature_unit=";
  url += temperature_unit_parameter(units);
  return url;
}

Text geocoder_url(TextView base, TextView name, Language language) {
  Text url(without_trailing_slashes(base));
  url += "/v1/search?name=" + percent_encoded(name);
  url += "&count=1&language=";
  url += geocoder_language(language);
  url += "&format=json";
  return url;
}

Text percent_encoded(TextView text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  Text encoded;
  for (const char c : text) {
    // Where char is signed, a byte above 0x7F would be negative; the cast keeps both kHex indexes
    // within 0 to 15, so 0xC3 gives "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    }
  }
  return encoded;
}

}  // namespace velumo::weather

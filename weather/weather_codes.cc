/*
 * Finds a code by walking the constant table, so the pointer returned stays good for the whole
 * run, and derives the night icon from the entry's icon by day.
 */
#include "weather/weather_codes.h"

namespace velumo::weather {

const WeatherCode* weather_code(int wmo_code) {
  for (const WeatherCode& entry : kWeatherCodes) {
    if (entry.code == wmo_code) return &entry;
  }
  return nullptr;
}

std::optional<TextView> scene_word(int wmo_code) {
  if (const WeatherCode* entry = weather_code(wmo_code)) return entry->scene;
  return std::nullopt;
}

Icon icon_of(const WeatherCode& code, bool is_day) {
  if (is_day) return code.icon;
  if (code.icon == Icon::sun) return Icon::moon;
  if (code.icon == Icon::sun_and_cloud) return Icon::moon_and_cloud;
  return code.icon;
}

}  // namespace velumo::weather

// The WMO weather codes the forecast service documents: for each, the
// condition, the icon that shows it, the scene word that picks the backdrop,
// and its words in every language.
//
// It handles: the documented codes only (0-99, 28 of them); any other code
// has no entry, so no icon, no word and no scene word.
// It does not handle: drawing the icons (weather/weather_page.cc does).
#pragma once

#include <array>
#include <optional>

#include "platform/text.h"
#include "scene/scene_rules.h"
#include "weather/language.h"

namespace velumo::weather {

/// One documented condition per code.
enum class Condition {
  clear_sky,
  mainly_clear,
  partly_cloudy,
  overcast,
  fog,
  rime_fog,
  light_drizzle,
  drizzle,
  dense_drizzle,
  light_freezing_drizzle,
  dense_freezing_drizzle,
  light_rain,
  rain,
  heavy_rain,
  light_freezing_rain,
  heavy_freezing_rain,
  light_snow,
  snow,
  heavy_snow,
  snow_grains,
  light_showers,
  showers,
  violent_showers,
  light_snow_showers,
  heavy_snow_showers,
  thunderstorm,
  thunderstorm_with_hail,
  thunderstorm_with_heavy_hail,
};

/// What the icon draws. The sun of a clear or partly clear sky becomes the
/// moon at night (icon_of).
enum class Icon {
  sun,
  moon,
  sun_and_cloud,
  moon_and_cloud,
  cloud,
  fog,
  drizzle,
  rain,
  snow,
  thunder
};

/// The scene words, as the scene update searches for them.
inline constexpr TextView kSunny = kSceneRules[0].keyword;   // 晴
inline constexpr TextView kCloudy = kSceneRules[1].keyword;  // 多云
inline constexpr TextView kRain = kSceneRules[2].keyword;    // 雨
inline constexpr TextView kSnow = kSceneRules[3].keyword;    // 雪

struct WeatherCode {
  int code;
  Condition condition;
  Icon icon;                                        ///< by day
  TextView scene;                                   ///< one of the scene words
  std::array<TextView, kLanguageCount> word;        ///< the current condition
  std::array<TextView, kLanguageCount> short_word;  ///< a day's condition, in a narrow column
};

// clang-format off
inline constexpr std::array<WeatherCode, 28> kWeatherCodes{{
    // code condition                             icon                scene    English, Chinese
    { 0, Condition::clear_sky,                    Icon::sun,           kSunny,  {"Clear sky", "晴"},                {"Clear", "晴"}},
    { 1, Condition::mainly_clear,                 Icon::sun,           kSunny,  {"Mainly clear", "大部晴朗"},       {"Clear", "晴"}},
    { 2, Condition::partly_cloudy,                Icon::sun_and_cloud, kCloudy, {"Partly cloudy", "多云"},          {"Cloudy", "多云"}},
    { 3, Condition::overcast,                     Icon::cloud,         kCloudy, {"Overcast", "阴"},                 {"Overcast", "阴"}},
    {45, Condition::fog,                          Icon::fog,           kCloudy, {"Fog", "雾"},                      {"Fog", "雾"}},
    {48, Condition::rime_fog,                     Icon::fog,           kCloudy, {"Rime fog", "冻雾"},               {"Fog", "冻雾"}},
    {51, Condition::light_drizzle,                Icon::drizzle,       kRain,   {"Light drizzle", "小毛毛雨"},      {"Drizzle", "毛毛雨"}},
    {53, Condition::drizzle,                      Icon::drizzle,       kRain,   {"Drizzle", "毛毛雨"},              {"Drizzle", "毛毛雨"}},
    {55, Condition::dense_drizzle,                Icon::drizzle,       kRain,   {"Dense drizzle", "大毛毛雨"},      {"Drizzle", "毛毛雨"}},
    {56, Condition::light_freezing_drizzle,       Icon::drizzle,       kRain,   {"Freezing drizzle", "冻毛毛雨"},   {"Drizzle", "冻毛毛雨"}},
    {57, Condition::dense_freezing_drizzle,       Icon::drizzle,       kRain,   {"Dense freezing drizzle", "强冻毛毛雨"}, {"Drizzle", "冻毛毛雨"}},
    {61, Condition::light_rain,                   Icon::rain,          kRain,   {"Light rain", "小雨"},             {"Rain", "小雨"}},
    {63, Condition::rain,                         Icon::rain,          kRain,   {"Rain", "中雨"},                   {"Rain", "中雨"}},
    {65, Condition::heavy_rain,                   Icon::rain,          kRain,   {"Heavy rain", "大雨"},             {"Heavy rain", "大雨"}},
    {66, Condition::light_freezing_rain,          Icon::rain,          kRain,   {"Freezing rain", "冻雨"},          {"Freezing rain", "冻雨"}},
    {67, Condition::heavy_freezing_rain,          Icon::rain,          kRain,   {"Heavy freezing rain", "强冻雨"},  {"Freezing rain", "强冻雨"}},
    {71, Condition::light_snow,                   Icon::snow,          kSnow,   {"Light snow", "小雪"},             {"Snow", "小雪"}},
    {73, Condition::snow,                         Icon::snow,          kSnow,   {"Snow", "中雪"},                   {"Snow", "中雪"}},
    {75, Condition::heavy_snow,                   Icon::snow,          kSnow,   {"Heavy snow", "大雪"},             {"Heavy snow", "大雪"}},
    {77, Condition::snow_grains,                  Icon::snow,          kSnow,   {"Snow grains", "米雪"},            {"Snow", "米雪"}},
    {80, Condition::light_showers,                Icon::rain,          kRain,   {"Light showers", "小阵雨"},        {"Showers", "阵雨"}},
    {81, Condition::showers,                      Icon::rain,          kRain,   {"Showers", "阵雨"},                {"Showers", "阵雨"}},
    {82, Condition::violent_showers,              Icon::rain,          kRain,   {"Violent showers", "强阵雨"},      {"Showers", "强阵雨"}},
    {85, Condition::light_snow_showers,           Icon::snow,          kSnow,   {"Light snow showers", "小阵雪"},   {"Snow", "阵雪"}},
    {86, Condition::heavy_snow_showers,           Icon::snow,          kSnow,   {"Heavy snow showers", "强阵雪"},   {"Snow", "强阵雪"}},
    {95, Condition::thunderstorm,                 Icon::thunder,       kRain,   {"Thunderstorm", "雷阵雨"},         {"Storm", "雷阵雨"}},
    {96, Condition::thunderstorm_with_hail,       Icon::thunder,       kRain,   {"Thunderstorm, hail", "雷阵雨伴冰雹"},       {"Storm", "雷阵雨"}},
    {99, Condition::thunderstorm_with_heavy_hail, Icon::thunder,       kRain,   {"Thunderstorm, heavy hail", "雷阵雨伴强冰雹"}, {"Storm", "雷阵雨"}},
}};
// clang-format on

/// The entry of a documented code; nothing for any other.
const WeatherCode* weather_code(int wmo_code);

/// The scene word of a documented code; nothing for any other.
std::optional<TextView> scene_word(int wmo_code);

/// The entry's icon by day or by night.
Icon icon_of(const WeatherCode& code, bool is_day);

}  // namespace velumo::weather

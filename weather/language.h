// The language of the weather page and the texts it shows in each.
//
// It handles: the language a locale name asks for, the geocoder's language
// parameter, and the table of the page's own texts, one row per language.
// The words for each weather condition are in weather/weather_codes.h.
// It does not handle: reading the locale from the system (the adapter does),
// or Traditional Chinese texts: every zh locale gets the Simplified row.
#pragma once

#include <array>
#include <cstddef>

#include "platform/text.h"

namespace velumo::weather {

/// The languages the page speaks; each indexes every per-language table.
enum class Language { english, chinese };
inline constexpr std::size_t kLanguageCount = 2;

/// Chinese for a locale whose language part is "zh" ("zh_CN.UTF-8", "zh_TW",
/// "zh", "zh-CN"), English for any other ("en_US.UTF-8", "C", "").
Language language_for_locale(TextView locale);

/// The geocoder's `language` parameter: "en" or "zh".
TextView geocoder_language(Language language);

/// The page's own texts in one language. "{}" in a text stands for the
/// value put in (a time, a place's name).
struct Phrases {
  TextView code;                     ///< the page's lang attribute
  TextView title;                    ///< the document's title
  TextView today;                    ///< the label of today's range
  TextView tomorrow;                 ///< the label of days[1]
  std::array<TextView, 7> weekdays;  ///< short day names, Sunday first
  TextView as_of;                    ///< "as of {}": the time of data that are not fresh
  TextView waiting;                  ///< no forecast yet
  TextView place_not_found;          ///< "Place not found: {}"
  TextView no_place;                 ///< no place chosen, and none found from the system
  TextView attribution;              ///< the data's licence asks for it, in English everywhere
};

/// One row per language, in the order of Language.
// clang-format off
inline constexpr std::array<Phrases, kLanguageCount> kPhrases{{
    {"en", "Weather", "Today", "Tomorrow", {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
     "as of {}", "Waiting for the weather…", "Place not found: {}",
     "Choose a place with --place NAME", "Weather data by Open-Meteo.com"},
    {"zh", "天气", "今天", "明天", {"周日", "周一", "周二", "周三", "周四", "周五", "周六"},
     "更新于 {}", "正在等待天气…", "未找到地点：{}", "用 --place 地名 选择地点",
     "Weather data by Open-Meteo.com"},
}};
// clang-format on

/// The row of `language`.
const Phrases& phrases(Language language);

/// `text` with its first "{}" replaced by `value`.
Text fill(TextView text, TextView value);

}  // namespace velumo::weather

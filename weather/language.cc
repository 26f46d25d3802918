/*
 * Picks a Language from a locale name and uses its enum value as the row index into kPhrases, so
 * rows and enumerators must keep the same order.
 */
#include "weather/language.h"

namespace velumo::weather {
namespace {

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

Language language_for_locale(TextView locale) {
  // With no separator find_first_of gives npos and substr keeps the whole name, so "zh" works like
  // "zh_CN".
  const TextView language = locale.substr(0, locale.find_first_of("_-.@"));
  if (language.size() == 2 && lower(language[0]) == 'z' && lower(language[1]) == 'h') {
    return Language::chinese;
  }
  return Language::english;
}

TextView geocoder_language(Language language) { return phrases(language).code; }

const Phrases& phrases(Language language) { return kPhrases[static_cast<std::size_t>(language)]; }

Text fill(TextView text, TextView value) {
  Text filled(text);
  if (const std::size_t at = filled.find("{}"); at != Text::npos) filled.replace(at, 2, value);
  return filled;
}

}  // namespace velumo::weather

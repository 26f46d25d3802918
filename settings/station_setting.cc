#include "settings/station_setting.h"

#include "platform/rules/translate.h"
#include "radio/text_tools.h"
#include "settings/address_check.h"

namespace velumo {

using namespace radio_text;

Text station_text_problem(TextView value) {
  value = trimmed(value);
  if (value.empty()) return tr("is empty");
  if (has_control(value)) return tr("has control characters");
  if (!is_utf8(value)) return tr("is not UTF-8 text");
  return "";
}

std::variant<StationSetting, Text> parse_station(TextView value) {
  if (Text problem = station_text_problem(value); !problem.empty()) return problem;
  value = trimmed(value);
  const std::size_t separator = value.find("://");
  if (separator == TextView::npos) return StationSetting{StationSetting::Kind::name, Text(value)};
  const Text problem = page_problem(value);
  if (problem.empty()) return StationSetting{StationSetting::Kind::address, Text(value)};
  const TextView scheme = value.substr(0, separator);
  if (!scheme.empty() && !equal_nocase(scheme, "http") && !equal_nocase(scheme, "https") &&
      scheme.find_first_of(" /?#") == TextView::npos) {
    // TRANSLATORS: {0} is the scheme a station's address begins with, "ftp" in "ftp://...".
    return fill(tr("{0}: is not an http: or https: address"), {scheme});
  }
  // TRANSLATORS: {0} says what is wrong with a station's address ("has no host").
  return fill(tr("the address {0}"), {problem});
}

}  // namespace velumo

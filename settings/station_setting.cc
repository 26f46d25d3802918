#include "settings/station_setting.h"

#include "radio/text_tools.h"
#include "settings/address_check.h"

namespace velumo {

using namespace radio_text;

std::variant<StationSetting, Text> parse_station(TextView value) {
  value = trimmed(value);
  if (value.empty()) return Text("is empty");
  if (has_control(value)) return Text("has control characters");
  if (!is_utf8(value)) return Text("is not UTF-8 text");
  const std::size_t separator = value.find("://");
  if (separator == TextView::npos) return StationSetting{StationSetting::Kind::name, Text(value)};
  const Text problem = page_problem(value);
  if (problem.empty()) return StationSetting{StationSetting::Kind::address, Text(value)};
  const TextView scheme = value.substr(0, separator);
  if (!scheme.empty() && !equal_nocase(scheme, "http") && !equal_nocase(scheme, "https") &&
      scheme.find_first_of(" /?#") == TextView::npos) {
    return Text(scheme) + ": is not an http: or https: address";
  }
  return "the address " + problem;
}

}  // namespace velumo

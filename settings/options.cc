#include "settings/options.h"

#include <algorithm>
#include <utility>

#include "settings/address_check.h"
#include "settings/station_setting.h"
#include "weather/place.h"
#include "weather/units.h"

namespace velumo {

const OptionSpec* find_option(TextView name) {
  const auto it = std::find_if(kOptions.begin(), kOptions.end(),
                               [&](const OptionSpec& option) { return option.name == name; });
  return it == kOptions.end() ? nullptr : &*it;
}

const OptionSpec* find_key(TextView key) {
  const auto it = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionSpec& option) {
    return option.sets() && option.name.substr(2) == key;
  });
  return it == kOptions.end() ? nullptr : &*it;
}

Text quoted(TextView text) {
  Text out;
  out.reserve(text.size() + 2);
  out.append(1, '"').append(text).append(1, '"');
  return out;
}

namespace {

/// Whether `value` holds nothing but spaces.
bool trimmed_empty(TextView value) { return value.find_first_not_of(" \t\r\n") == TextView::npos; }

/// Why `host` is no host, as a whole reason, or nothing.
std::optional<Text> check_host(TextView host) {
  const TextView problem = host_problem(host);
  if (problem.empty()) return std::nullopt;
  return host.empty() ? Text("no host given") : quoted(host) + " " + Text(problem);
}

}  // namespace

std::optional<Text> check_value(const OptionSpec& option, TextView value) {
  switch (option.kind) {
    case Value::host:
      return check_host(value);
    case Value::place: {
      const auto place = weather::parse_place(value);
      if (const Text* problem = std::get_if<Text>(&place)) return quoted(value) + ": " + *problem;
      return std::nullopt;
    }
    case Value::units:
      if (weather::parse_units(value)) return std::nullopt;
      return quoted(value) + " is neither metric nor imperial";
    case Value::service:
    case Value::page: {
      if (value.empty()) return Text("no address given");
      const Text problem = page_problem(value);
      if (problem.empty()) return std::nullopt;
      return quoted(value) + " " + problem;
    }
    case Value::station: {
      const auto station = parse_station(value);
      const Text* problem = std::get_if<Text>(&station);
      if (!problem) return std::nullopt;
      if (trimmed_empty(value)) return Text("no station given");
      const bool says = problem->starts_with("is ") || problem->starts_with("has ");
      return quoted(value) + (says ? " " : ": ") + *problem;
    }
    case Value::on_off:
      if (value == "on" || value == "off") return std::nullopt;
      return quoted(value) + " is neither on nor off";
    case Value::none:
      break;
  }
  return std::nullopt;
}

void set_choice(const OptionSpec& option, TextView value, Choice& choice) {
  if (option.text) choice.*option.text = Text(value);
  if (option.flag) choice.*option.flag = value == "on";
}

namespace {

using TextChoice = std::optional<Text> Choice::*;

/// The ways of naming each page: its host, its whole address, and for the
/// radio a station.
constexpr std::array<TextChoice, 3> kPageWays[] = {
    {&Choice::weather_host, &Choice::weather_page, nullptr},
    {&Choice::radio_host, &Choice::radio_page, &Choice::station},
};

/// The option that sets `text`.
const OptionSpec& option_of(TextChoice text) {
  return *std::find_if(kOptions.begin(), kOptions.end(),
                       [&](const OptionSpec& option) { return option.text == text; });
}

}  // namespace

std::optional<Problem> both_ways(const Choice& choice, OptionName name) {
  for (const auto& ways : kPageWays) {
    TextChoice first = nullptr;
    for (const TextChoice way : ways) {
      if (!way || !(choice.*way)) continue;
      if (!first) {
        first = way;
        continue;
      }
      const bool station = way == &Choice::station || first == &Choice::station;
      return Problem{name(option_of(way)),
                     "cannot go with " + name(option_of(first)) + "; " +
                         (station ? Text("name the radio by its host, its page's address or a "
                                         "station, one of them")
                                  : Text("give the page's host or its address, not both"))};
    }
  }
  return std::nullopt;
}

}  // namespace velumo

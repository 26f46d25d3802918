#include "settings/options.h"

#include <algorithm>
#include <utility>

#include "platform/rules/translate.h"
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

namespace {

/// Whether `value` holds nothing but spaces.
bool trimmed_empty(TextView value) { return value.find_first_not_of(" \t\r\n") == TextView::npos; }

/// `value` in quotes, then `problem`, a few words said of it ("has spaces").
Text said_of(TextView value, TextView problem) {
  // TRANSLATORS: {0} is a value as given, {1} what is wrong with it ("has spaces").
  return fill(tr("\"{0}\" {1}"), {value, problem});
}

/// `value` in quotes, then `problem`, a reason of its own about a part of it.
Text said_about(TextView value, TextView problem) {
  // TRANSLATORS: {0} is a value as given, {1} a whole reason about a part of it.
  return fill(tr("\"{0}\": {1}"), {value, problem});
}

/// Why `host` is no host, as a whole reason, or nothing.
std::optional<Text> check_host(TextView host) {
  const TextView problem = host_problem(host);
  if (problem.empty()) return std::nullopt;
  return host.empty() ? tr("no host given") : said_of(host, tr(problem));
}

}  // namespace

std::optional<Text> check_value(const OptionSpec& option, TextView value) {
  switch (option.kind) {
    case Value::host:
      return check_host(value);
    case Value::place: {
      const auto place = weather::parse_place(value);
      if (const Text* problem = std::get_if<Text>(&place)) return said_about(value, *problem);
      return std::nullopt;
    }
    case Value::units:
      if (weather::parse_units(value)) return std::nullopt;
      return fill(tr("\"{0}\" is neither metric nor imperial"), {value});
    case Value::service:
    case Value::page: {
      if (value.empty()) return tr("no address given");
      const Text problem = page_problem(value);
      if (problem.empty()) return std::nullopt;
      return said_of(value, problem);
    }
    case Value::station: {
      const auto station = parse_station(value);
      const Text* problem = std::get_if<Text>(&station);
      if (!problem) return std::nullopt;
      if (trimmed_empty(value)) return tr("no station given");
      if (!station_text_problem(value).empty()) return said_of(value, *problem);
      return said_about(value, *problem);
    }
    case Value::on_off:
      if (value == "on" || value == "off") return std::nullopt;
      return fill(tr("\"{0}\" is neither on nor off"), {value});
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
      const Text other = name(option_of(first));
      if (way == &Choice::station || first == &Choice::station) {
        const Text pattern =
            // TRANSLATORS: {0} is the option or key that named the radio before this one.
            tr("cannot go with {0}; name the radio by its host, its page's "
               "address or a station, one of them");
        return Problem{name(option_of(way)), fill(pattern, {other})};
      }
      // TRANSLATORS: {0} is the option or key that named the same page before this one.
      const Text pattern = tr("cannot go with {0}; give the page's host or its address, not both");
      return Problem{name(option_of(way)), fill(pattern, {other})};
    }
  }
  return std::nullopt;
}

}  // namespace velumo

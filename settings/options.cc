#include "settings/options.h"

#include <algorithm>
#include <utility>

#include "settings/address_check.h"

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
    case Value::page: {
      if (value.empty()) return Text("no address given");
      const Text problem = page_problem(value);
      if (problem.empty()) return std::nullopt;
      return quoted(value) + " " + problem;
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

/// Each page's two ways of being named: its host, its whole address.
constexpr std::pair<TextChoice, TextChoice> kPageWays[] = {
    {&Choice::weather_host, &Choice::weather_page},
    {&Choice::radio_host, &Choice::radio_page},
};

/// The option that sets `text`.
const OptionSpec& option_of(TextChoice text) {
  return *std::find_if(kOptions.begin(), kOptions.end(),
                       [&](const OptionSpec& option) { return option.text == text; });
}

}  // namespace

std::optional<Problem> both_ways(const Choice& choice, OptionName name) {
  for (const auto& [host, page] : kPageWays) {
    if (choice.*host && choice.*page) {
      return Problem{name(option_of(page)), "cannot go with " + name(option_of(host)) +
                                                "; give the page's host or its address, not both"};
    }
  }
  return std::nullopt;
}

}  // namespace velumo

/*
 * Walks the arguments once from left to right and stops at the first problem. Each option is
 * looked up in the option table; its value, if it takes one, is fetched, checked for its kind and
 * stored in one CommandLine. Rules that span several options are tested after the loop, so the
 * order of the arguments does not matter to them.
 */
#include "settings/command_line.h"

#include "platform/rules/translate.h"

namespace velumo {
namespace {

/// Takes the value of `option` from "--name=value" or from the next argument.
std::variant<Text, Problem> option_value(const OptionSpec& option,
                                         std::optional<TextView> inline_value,
                                         std::span<const TextView> arguments, std::size_t& at) {
  // An inline value is taken as it stands, even empty or with a leading hyphen:
  // "--place=-33.9,151.2" gets past here, while "--place -33.9,151.2" is refused below.
  if (inline_value) return Text(*inline_value);
  if (at + 1 >= arguments.size() || arguments[at + 1].starts_with("-")) {
    // TRANSLATORS: {0} is what the value looks like: HOST[:PORT], URL, on|off...
    return Problem{Text(option.name), fill(tr("needs a value, {0}"), {option.value})};
  }
  // Advances the caller's index too, so that its loop does not read the value as an option.
  return Text(arguments[++at]);
}

/// Applies `value` of `option` to `line`; a problem when the value is bad.
std::optional<Problem> apply(const OptionSpec& option, const Text& value, CommandLine& line) {
  if (auto reason = check_value(option, value)) return Problem{Text(option.name), *reason};
  if (option.sets()) {
    set_choice(option, value, line.choice);
  } else {
    // In the table, --autostart alone takes a value without setting a Choice; check_value() has
    // left "on" or "off".
    line.autostart_on = value == "on";
  }
  return std::nullopt;
}

}  // namespace

std::variant<CommandLine, Problem> parse_command_line(std::span<const TextView> arguments) {
  CommandLine line;
  const OptionSpec* action = nullptr;
  bool settings_given = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const TextView argument = arguments[at];
    if (!argument.starts_with("--")) return Problem{Text(argument), tr("not an option")};
    const std::size_t equals = argument.find('=');
    const OptionSpec* option = find_option(argument.substr(0, equals));
    if (!option) return Problem{Text(argument.substr(0, equals)), tr("unknown option")};
    std::optional<TextView> inline_value;
    if (equals != TextView::npos) inline_value = argument.substr(equals + 1);
    if (option->value.empty()) {
      if (inline_value) return Problem{Text(option->name), tr("takes no value")};
    } else {
      auto value = option_value(*option, inline_value, arguments, at);
      if (auto* problem = std::get_if<Problem>(&value)) return *problem;
      if (auto problem = apply(*option, std::get<Text>(value), line)) return *problem;
    }
    settings_given = settings_given || option->sets();
    if (option->command != Command::run) {
      // Compares table entries, so repeating one action is allowed.
      if (action && action != option) {
        // TRANSLATORS: {0} is another option that goes alone, such as --help.
        return Problem{Text(option->name), fill(tr("cannot go with {0}"), {action->name})};
      }
      action = option;
    }
  }
  // Waits for the whole line: "--radio on --help" and "--help --radio on" are both refused.
  if (action && settings_given) {
    return Problem{Text(action->name), tr("goes alone, without the options of a run")};
  }
  if (auto problem = both_ways(line.choice, [](const OptionSpec& named) {
        return Text(named.name);
      })) {
    return *problem;
  }
  if (action) line.command = action->command;
  return line;
}

}  // namespace velumo

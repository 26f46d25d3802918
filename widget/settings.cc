#include "widget/settings.h"

#include <algorithm>
#include <exception>

#include "platform/error.h"

namespace velumo {
namespace {

const OptionSpec* find_option(TextView name) {
  const auto it = std::find_if(kOptions.begin(), kOptions.end(),
                               [&](const OptionSpec& option) { return option.name == name; });
  return it == kOptions.end() ? nullptr : &*it;
}

const OptionSpec* find_key(TextView key) {
  const auto it = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionSpec& option) {
    return option.host && option.name.substr(2) == key;
  });
  return it == kOptions.end() ? nullptr : &*it;
}

Text quoted(TextView text) {
  Text out;
  out.reserve(text.size() + 2);
  out.append(1, '"').append(text).append(1, '"');
  return out;
}

/// Why `host` is no host, as a whole reason, or nothing.
std::optional<Text> check_host(TextView host) {
  const TextView problem = host_problem(host);
  if (problem.empty()) return std::nullopt;
  return host.empty() ? Text("no host given") : quoted(host) + " " + Text(problem);
}

/// Takes the value of `option` from "--name=value" or from the next argument.
std::variant<Text, Problem> option_value(const OptionSpec& option,
                                         std::optional<TextView> inline_value,
                                         std::span<const TextView> arguments, std::size_t& at) {
  if (inline_value) return Text(*inline_value);
  if (at + 1 >= arguments.size() || arguments[at + 1].starts_with("-")) {
    return Problem{Text(option.name), "needs a value, " + Text(option.value)};
  }
  return Text(arguments[++at]);
}

/// Applies `value` of `option` to `line`; a problem when the value is bad.
std::optional<Problem> apply(const OptionSpec& option, const Text& value, CommandLine& line) {
  if (option.host) {
    if (auto reason = check_host(value)) return Problem{Text(option.name), *reason};
    line.hosts.*option.host = value;
  } else if (value == "on" || value == "off") {
    line.autostart_on = value == "on";
  } else {
    return Problem{Text(option.name), quoted(value) + " is neither on nor off"};
  }
  return std::nullopt;
}

TextView trim(TextView text) {
  constexpr TextView kSpace = " \t\r";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == TextView::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

/// Reads one "key=value" line of the settings file into `file`.
std::optional<Problem> settings_entry(const Text& where, TextView line, TextView group,
                                      SettingsFile& file) {
  const std::size_t equals = line.find('=');
  const TextView key = trim(line.substr(0, equals));
  const TextView value = trim(line.substr(equals + 1));
  if (key.empty()) return Problem{where, "no key before ="};
  if (group.empty()) return Problem{where, "a key before the first group; begin with [Velumo]"};
  if (group != kSettingsGroup) return std::nullopt;
  const OptionSpec* option = find_key(key);
  if (!option) {
    file.warnings.push_back("velumo: " + where + ": unknown key " + quoted(key) + ", ignored");
    return std::nullopt;
  }
  if (auto reason = check_host(value)) return Problem{where, Text(key) + ": " + *reason};
  file.hosts.*option->host = Text(value);
  return std::nullopt;
}

}  // namespace

std::variant<CommandLine, Problem> parse_command_line(std::span<const TextView> arguments) {
  CommandLine line;
  const OptionSpec* action = nullptr;
  bool hosts_given = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const TextView argument = arguments[at];
    if (!argument.starts_with("--")) return Problem{Text(argument), "not an option"};
    const std::size_t equals = argument.find('=');
    const OptionSpec* option = find_option(argument.substr(0, equals));
    if (!option) return Problem{Text(argument.substr(0, equals)), "unknown option"};
    std::optional<TextView> inline_value;
    if (equals != TextView::npos) inline_value = argument.substr(equals + 1);
    if (option->value.empty()) {
      if (inline_value) return Problem{Text(option->name), "takes no value"};
    } else {
      auto value = option_value(*option, inline_value, arguments, at);
      if (auto* problem = std::get_if<Problem>(&value)) return *problem;
      if (auto problem = apply(*option, std::get<Text>(value), line)) return *problem;
    }
    hosts_given = hosts_given || option->host;
    if (option->command != Command::run) {
      if (action && action != option) {
        return Problem{Text(option->name), "cannot go with " + Text(action->name)};
      }
      action = option;
    }
  }
  if (action && hosts_given) {
    return Problem{Text(action->name), "goes alone, without --weather-host or --radio-host"};
  }
  if (action) line.command = action->command;
  return line;
}

std::variant<SettingsFile, Problem> parse_settings(TextView path, TextView text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // as Notepad saves UTF-8
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    return Problem{Text(path), "UTF-16 text; save it as UTF-8"};
  }
  SettingsFile file;
  Text group;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const TextView line = trim(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    const Text where = Text(path) + ":" + std::to_string(++number);
    if (line.empty() || line.starts_with("#") || line.starts_with(";")) continue;
    if (line.starts_with("[")) {
      if (!line.ends_with("]") || line.size() < 3) return Problem{where, "a group is [Name]"};
      group = line.substr(1, line.size() - 2);
      if (group != kSettingsGroup) {
        file.warnings.push_back("velumo: " + where + ": unknown group [" + group + "], ignored");
      }
    } else if (line.find('=') != TextView::npos) {
      if (auto problem = settings_entry(where, line, group, file)) return *problem;
    } else {
      return Problem{where, "not a [group], a key=value or a # comment"};
    }
  }
  return file;
}

Hosts choose_hosts(const HostChoice& command_line, const HostChoice& file, const Hosts& built_in) {
  return {command_line.weather.value_or(file.weather.value_or(built_in.weather)),
          command_line.radio.value_or(file.radio.value_or(built_in.radio))};
}

Text usage_line() {
  Text line = "usage: velumo";
  for (const OptionSpec& option : kOptions) {
    line.append(" [").append(option.name);
    if (!option.value.empty()) line.append(" ").append(option.value);
    line.append("]");
  }
  return line + "\n";
}

Text help_text(TextView settings_path, const Hosts& built_in) {
  Text text = usage_line() + "Velumo: a weather backdrop with background radio.\n\nOptions:\n";
  for (const OptionSpec& option : kOptions) {
    Text left = "  ";
    left.append(option.name);
    if (!option.value.empty()) left.append(" ").append(option.value);
    left.resize(std::max<std::size_t>(left.size() + 2, 30), ' ');
    text += left + Text(option.help) + "\n";
  }
  text += "\nSettings file: " + Text(settings_path) + "\n  [" + Text(kSettingsGroup) + "]\n";
  for (const OptionSpec& option : kOptions) {
    if (option.host) {
      text += "  " + Text(option.name.substr(2)) + "=" + Text(option.value) + "\n";
    }
  }
  text += "The command line wins over the settings file, which wins over the built-in hosts (" +
          built_in.weather + " and " + built_in.radio + ").\n";
  return text;
}

namespace {

Start refused(const Problem& problem) {
  return {.status = 2,
          .err = "velumo: " + problem.what + ": " + problem.reason + "\n" + usage_line()};
}

Start autostart(Session& session, bool on) {
  try {
    const AutostartChange change = session.set_autostart(on);
    if (on) return {.out = "Velumo now starts with your session: " + change.where + "\n"};
    if (change.was_on)
      return {.out = "Velumo no longer starts with your session: " + change.where + "\n"};
    return {.out = "Velumo did not start with your session; nothing to remove: " + change.where +
                   "\n"};
  } catch (const Error& error) {
    return {.status = 1, .err = "velumo: " + error.action() + ": " + error.reason() + "\n"};
  }
}

/// The settings file's choice, or the problem with it.
std::variant<SettingsFile, Problem> settings_file(Session& session) {
  const Text path = session.settings_path();
  try {
    const std::optional<Text> text = session.read_settings();
    if (!text) return SettingsFile{};
    return parse_settings(path, *text);
  } catch (const Error& error) {
    return Problem{error.action(), error.reason()};
  }
}

}  // namespace

Start plan_start(std::span<const TextView> arguments, Session& session, const Hosts& built_in,
                 TextView version) {
  const auto parsed = parse_command_line(arguments);
  if (const auto* problem = std::get_if<Problem>(&parsed)) return refused(*problem);
  const CommandLine& line = std::get<CommandLine>(parsed);
  switch (line.command) {
    case Command::help:
      return {.out = help_text(session.settings_path(), built_in)};
    case Command::version:
      return {.out = "Velumo " + Text(version) + "\n"};
    case Command::autostart:
      return autostart(session, line.autostart_on);
    case Command::run:
      break;
  }
  const auto file = settings_file(session);
  if (const auto* problem = std::get_if<Problem>(&file)) return refused(*problem);
  const SettingsFile& settings = std::get<SettingsFile>(file);
  Start start{.run = true, .hosts = choose_hosts(line.hosts, settings.hosts, built_in)};
  for (const Text& warning : settings.warnings) start.err += warning + "\n";
  return start;
}

}  // namespace velumo

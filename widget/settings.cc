/*
 * Turns the command line and the settings file into one decision: open the window on certain page
 * addresses, or print something and end with a status. Both sources are read against the same
 * option table and fill a Choice each, which choose_pages then merges with the built-in hosts. Bad
 * input travels upwards as a Problem value, and plan_start turns it into the error text and status
 * 2. Usage and help are built from that table too, so a new row shows up in them without further
 * work.
 */
#include "widget/settings.h"

#include <algorithm>
#include <exception>

#include "platform/error.h"

namespace velumo {
namespace {

// The match is exact and case-sensitive. The pointer goes into the constant table, so it stays
// valid and two results can be compared to tell whether they are the same option.
const OptionSpec* find_option(TextView name) {
  const auto it = std::find_if(kOptions.begin(), kOptions.end(),
                               [&](const OptionSpec& option) { return option.name == name; });
  return it == kOptions.end() ? nullptr : &*it;
}

const OptionSpec* find_key(TextView key) {
  const auto it = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionSpec& option) {
    // Without the sets() test, autostart, help and version would pass as keys of the file. The
    // substr drops the leading "--".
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

/// Why `host` is no host, as a whole reason, or nothing.
std::optional<Text> check_host(TextView host) {
  const TextView problem = host_problem(host);
  if (problem.empty()) return std::nullopt;
  // An empty host gets its own wording, since quoting it would only show a pair of quotes.
  return host.empty() ? Text("no host given") : quoted(host) + " " + Text(problem);
}

/// Why `value` is no good for `option`, as a whole reason, or nothing.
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

/// Sets what `option` chooses to `value` (already checked) in `choice`.
void set_choice(const OptionSpec& option, TextView value, Choice& choice) {
  // A row points at a text member, a flag member or neither, and the null pointers must not be
  // applied. The comparison with "on" suffices because check_value has let through only "on" and
  // "off".
  if (option.text) choice.*option.text = Text(value);
  if (option.flag) choice.*option.flag = value == "on";
}

using TextChoice = std::optional<Text> Choice::*;

/// Each page's two ways of being named: its host, its whole address.
constexpr std::pair<TextChoice, TextChoice> kPageWays[] = {
    {&Choice::weather_host, &Choice::weather_page},
    {&Choice::radio_host, &Choice::radio_page},
};

/// The option that sets `text`.
const OptionSpec& option_of(TextChoice text) {
  // The result is dereferenced without a test for the end, so each member listed in kPageWays
  // needs a row in kOptions that sets it.
  return *std::find_if(kOptions.begin(), kOptions.end(),
                       [&](const OptionSpec& option) { return option.text == text; });
}

/// The problem when `choice` names one page both by its host and by its
/// address; `name` turns an option into what the source calls it.
template <typename Name>
std::optional<Problem> both_ways(const Choice& choice, Name name) {
  // The page option is the one blamed, whichever was given first: --radio-page with --radio-host
  // yields "--radio-page" and "cannot go with --radio-host; ...".
  for (const auto& [host, page] : kPageWays) {
    if (choice.*host && choice.*page) {
      return Problem{name(option_of(page)), "cannot go with " + name(option_of(host)) +
                                                "; give the page's host or its address, not both"};
    }
  }
  return std::nullopt;
}

/// Takes the value of `option` from "--name=value" or from the next argument.
std::variant<Text, Problem> option_value(const OptionSpec& option,
                                         std::optional<TextView> inline_value,
                                         std::span<const TextView> arguments, std::size_t& at) {
  // An inline value is taken as it is, even when empty or starting with a hyphen; check_value
  // judges it afterwards.
  if (inline_value) return Text(*inline_value);
  // An argument that starts with a hyphen is not taken as a value, so "--radio --help" reports
  // that --radio needs one instead of swallowing --help.
  if (at + 1 >= arguments.size() || arguments[at + 1].starts_with("-")) {
    return Problem{Text(option.name), "needs a value, " + Text(option.value)};
  }
  // Advancing the caller's index keeps its loop from reading the value as the next option.
  return Text(arguments[++at]);
}

/// Applies `value` of `option` to `line`; a problem when the value is bad.
std::optional<Problem> apply(const OptionSpec& option, const Text& value, CommandLine& line) {
  if (auto reason = check_value(option, value)) return Problem{Text(option.name), *reason};
  if (option.sets()) {
    set_choice(option, value, line.choice);
  } else {
    // Of the options that take a value, only --autostart sets no Choice member, so this branch
    // belongs to it. Another such option would need a case of its own.
    line.autostart_on = value == "on";
  }
  return std::nullopt;
}

TextView trim(TextView text) {
  // The carriage return is included so that files with CRLF line ends read the same as those with
  // LF.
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
  // The group is empty only before the first header, because parse_settings rejects "[]".
  if (group.empty()) return Problem{where, "a key before the first group; begin with [Velumo]"};
  // Entries of other groups are skipped before their key and value are checked; the group's header
  // has already produced the warning.
  if (group != kSettingsGroup) return std::nullopt;
  const OptionSpec* option = find_key(key);
  if (!option) {
    file.warnings.push_back("velumo: " + where + ": unknown key " + quoted(key) + ", ignored");
    return std::nullopt;
  }
  if (auto reason = check_value(*option, value)) return Problem{where, Text(key) + ": " + *reason};
  // A repeated key overwrites the earlier value, so the last one in the file counts.
  set_choice(*option, value, file.choice);
  const auto key_name = [](const OptionSpec& named) { return Text(named.name.substr(2)); };
  // Checking after each entry makes the reported position the line that completes the clash, not
  // the end of the file.
  if (auto problem = both_ways(file.choice, key_name))
    return Problem{where, problem->what + ": " + problem->reason};
  return std::nullopt;
}

}  // namespace

std::variant<CommandLine, Problem> parse_command_line(std::span<const TextView> arguments) {
  CommandLine line;
  const OptionSpec* action = nullptr;
  bool settings_given = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const TextView argument = arguments[at];
    if (!argument.starts_with("--")) return Problem{Text(argument), "not an option"};
    const std::size_t equals = argument.find('=');
    // Without an equals sign the position is npos, and substr then yields the whole argument.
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
    settings_given = settings_given || option->sets();
    if (option->command != Command::run) {
      // Comparing table pointers lets the same action be repeated, while two different ones clash.
      // With "--autostart on --autostart off" the later value stands.
      if (action && action != option) {
        return Problem{Text(option->name), "cannot go with " + Text(action->name)};
      }
      action = option;
    }
  }
  // Tested after the loop so that the order of the arguments does not matter: "--help --radio off"
  // and "--radio off --help" are both refused.
  if (action && settings_given) {
    return Problem{Text(action->name), "goes alone, without the options of a run"};
  }
  if (auto problem = both_ways(line.choice, [](const OptionSpec& named) {
        return Text(named.name);
      }))
    return *problem;
  if (action) line.command = action->command;
  return line;
}

std::variant<SettingsFile, Problem> parse_settings(TextView path, TextView text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // as Notepad saves UTF-8
  // These are the byte order marks of UTF-16, little and big endian. Refusing here gives a helpful
  // reason instead of a syntax error on the first line.
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    return Problem{Text(path), "UTF-16 text; save it as UTF-8"};
  }
  SettingsFile file;
  Text group;
  int number = 0;
  while (!text.empty()) {
    // A last line without a line end makes find return npos, which is cut to the size of the text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const TextView line = trim(text.substr(0, end));
    // For such a last line end + 1 lies past the text, and remove_prefix must not be given more
    // than there is.
    text.remove_prefix(std::min(end + 1, text.size()));
    // The count goes up before blank lines and comments are skipped, so the reported number
    // matches what an editor shows.
    const Text where = Text(path) + ":" + std::to_string(++number);
    if (line.empty() || line.starts_with("#") || line.starts_with(";")) continue;
    if (line.starts_with("[")) {
      // The size test refuses "[]". Spaces inside the brackets are kept, so "[ Velumo ]" counts as
      // an unknown group.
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

namespace {

/// One page's address from the first of `sources` that names its host or its address.
Text choose_page(std::initializer_list<const Choice*> sources,
                 std::optional<Text> Choice::*host, std::optional<Text> Choice::*page,
                 const Text& built_in_host, TextView path) {
  for (const Choice* source : sources) {
    // One source settles the page before the next is looked at: a radio host on the command line
    // hides a radio page in the file. Within a parsed source at most one of the two is set, so the
    // order of these tests decides nothing there.
    if (source->*page) return *(source->*page);
    if (source->*host) return "http://" + *(source->*host) + Text(path);
  }
  return "http://" + built_in_host + Text(path);
}

}  // namespace

PageAddresses choose_pages(const Choice& command_line, const Choice& file, const Hosts& built_in) {
  // The command line's switch comes first, then the file's, then on. When the result is off the
  // address is empty, even if a source names a radio host or page.
  const bool radio = command_line.radio.value_or(file.radio.value_or(true));
  return {choose_page({&command_line, &file}, &Choice::weather_host, &Choice::weather_page,
                      built_in.weather, kWeatherPagePath),
          radio ? choose_page({&command_line, &file}, &Choice::radio_host, &Choice::radio_page,
                              built_in.radio, kRadioPagePath)
                : Text()};
}

Text page_problem(TextView url) {
  for (char c : url) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters;
    // the cast lets UTF-8 text pass this test.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return "has spaces or control characters";
  }
  const std::size_t colon = url.find("://");
  // Without "://" the scheme becomes empty and is refused below, so colon + 3 is only computed
  // from a real position.
  Text scheme(url.substr(0, colon == TextView::npos ? 0 : colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (scheme != "http" && scheme != "https") return "is not an http: or https: address";
  const TextView rest = url.substr(colon + 3);
  const TextView authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty()) return "has no host";
  if (authority.find('@') != TextView::npos) return "has a user name; give none";
  const TextView problem = host_problem(authority);
  if (!problem.empty()) return "has a host " + quoted(authority) + " that " + Text(problem);
  return "";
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
    // Pads the left column to 30 characters, or by two spaces when it is longer. "  --weather-host
    // HOST[:PORT]" has 28 and so lands exactly on 30.
    left.resize(std::max<std::size_t>(left.size() + 2, 30), ' ');
    text += left + Text(option.help) + "\n";
  }
  text += "\nSettings file: " + Text(settings_path) + "\n  [" + Text(kSettingsGroup) + "]\n";
  for (const OptionSpec& option : kOptions) {
    if (option.sets()) {
      text += "  " + Text(option.name.substr(2)) + "=" + Text(option.value) + "\n";
    }
  }
  text += "The command line wins over the settings file, which wins over the built-in hosts\n(" +
          built_in.weather + " and " + built_in.radio +
          "). For each page the first of them that names its host or its address\n"
          "decides; naming both in one place is an error. The radio plays unless it is off.\n";
  return text;
}

namespace {

Start refused(const Problem& problem) {
  // The run member keeps its default of false, so the caller ends with this status and opens no
  // window.
  return {.status = 2,
          .err = "velumo: " + problem.what + ": " + problem.reason + "\n" + usage_line()};
}

Start autostart(Session& session, bool on) {
  // A failure arrives as a thrown Error and ends with status 1, which keeps it apart from the 2 of
  // bad input.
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
    // A file that does not exist is no problem: an empty choice leaves the decision to the command
    // line and the built-in hosts.
    if (!text) return SettingsFile{};
    return parse_settings(path, *text);
  } catch (const Error& error) {
    // A read failure takes the same shape as a syntax error, so it too ends with status 2.
    return Problem{error.action(), error.reason()};
  }
}

}  // namespace

Start plan_start(std::span<const TextView> arguments, Session& session, const Hosts& built_in,
                 TextView version) {
  const auto parsed = parse_command_line(arguments);
  if (const auto* problem = std::get_if<Problem>(&parsed)) return refused(*problem);
  const CommandLine& line = std::get<CommandLine>(parsed);
  // The actions return before the settings file is read, so a broken file does not stop --help,
  // --version or --autostart.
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
  Start start{.run = true, .pages = choose_pages(line.choice, settings.choice, built_in)};
  // Warnings do not prevent the start: they go to stderr while run stays true.
  for (const Text& warning : settings.warnings) start.err += warning + "\n";
  return start;
}

}  // namespace velumo

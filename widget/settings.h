// Settings at start-up: the command line, the settings file and the built-in
// hosts, in that order of precedence, and the checks of a host and a page's
// address.
//
// Each page comes from its host (the designed address on that host) or its
// whole address. For each page the first source that names either decides;
// a source that names both for one page is bad input.
//
// It handles: the table of options, the checks, the key file's text, which
// page addresses and whether the radio plays, and what start-up says and
// which status it ends with.
// It does not handle: where the settings file lives, reading it, or what
// autostart means on a platform. The `Session` port supplies those.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/session.h"
#include "platform/text.h"
#include "widget/layout.h"

namespace velumo {

/// The hosts of the two pages, each "name" or "name:port".
struct Hosts {
  Text weather;
  Text radio;
};

/// What one source (the command line, the settings file) chose; nothing
/// where it chose nothing.
struct Choice {
  std::optional<Text> weather_host;
  std::optional<Text> radio_host;
  std::optional<Text> weather_page;  ///< the weather page's whole address
  std::optional<Text> radio_page;    ///< the radio page's whole address
  std::optional<bool> radio;         ///< whether the radio plays at all
};

namespace host_check {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_alnum(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// Whether `name` is a DNS name or an IPv4 address: dot-separated labels of
/// letters, digits and inner hyphens.
constexpr bool is_name(std::string_view name) {
  if (name.empty() || name.size() > 253) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('.', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view label = name.substr(start, end - start);
    if (label.empty() || label.size() > 63) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      if (!is_alnum(c) && c != '-') return false;
    }
    start = end + 1;
  }
  return true;
}

/// Whether `address` (without its brackets) looks like an IPv6 address.
constexpr bool is_ipv6(std::string_view address) {
  if (address.find(':') == std::string_view::npos) return false;
  for (char c : address) {
    if (!is_hex(c) && c != ':' && c != '.') return false;
  }
  return true;
}

/// Whether `port` is a number from 1 to 65535.
constexpr bool is_port(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  long value = 0;
  for (char c : port) {
    if (!is_digit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace host_check

/// What is wrong with `host` as "name", "name:port" or "[v6]:port", in a few
/// words ("has a path"), or "" when nothing is.
constexpr std::string_view host_problem(std::string_view host) {
  using namespace host_check;
  if (host.empty()) return "is empty";
  for (char c : host) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      return "has spaces";
    }
  }
  if (host.find("://") != std::string_view::npos) return "has a scheme; give only host[:port]";
  if (host.find('/') != std::string_view::npos) return "has a path; give only host[:port]";
  std::string_view name = host;
  std::optional<std::string_view> port;
  if (host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos || !is_ipv6(host.substr(1, close - 1))) {
      return "is not a host name or address";
    }
    const std::string_view rest = host.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return "is not a host name or address";
    if (!rest.empty()) port = rest.substr(1);
    name = {};
  } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    if (host.find(':') != colon) return "is an IPv6 address without brackets, [address]:port";
    name = host.substr(0, colon);
    port = host.substr(colon + 1);
  }
  if (port && !is_port(*port)) return "has a port outside 1-65535";
  if (host.front() != '[' && !is_name(name)) return "is not a host name or address";
  return "";
}

/// What is wrong with `url` as a page's address, in a few words ("is not an
/// http: or https: address"), or "" when nothing is: an http: or https:
/// address (the scheme in any case) with a host as host_problem() checks it,
/// no user name, and any path, query and fragment without spaces or
/// control characters.
Text page_problem(TextView url);

/// What a start asks for.
enum class Command { run, help, version, autostart };

/// What an option's value is.
enum class Value { none, host, page, on_off };

/// One option of the command line; one that sets a Choice is also a key of
/// the settings file, its name without the leading "--".
struct OptionSpec {
  std::string_view name;               ///< "--weather-host"
  std::string_view value;              ///< what follows it in the usage, "" for none
  std::string_view help;               ///< its line in the usage text
  Command command;                     ///< what it asks for; run for a setting
  Value kind;                          ///< how its value is checked
  std::optional<Text> Choice::*text;   ///< the host or address it sets, or none
  std::optional<bool> Choice::*flag;   ///< the switch it sets, or none
  /// Whether it is a setting of the run (also a key of the settings file).
  constexpr bool sets() const { return text || flag; }
};

// clang-format off
inline constexpr std::array<OptionSpec, 8> kOptions{{
    // name              value          help                                                command            kind          text                    flag
    {"--weather-host", "HOST[:PORT]", "host of the weather widget page",                  Command::run,       Value::host,   &Choice::weather_host, nullptr},
    {"--radio-host",   "HOST[:PORT]", "host of the radio page",                           Command::run,       Value::host,   &Choice::radio_host,   nullptr},
    {"--weather-page", "URL",         "address of the weather widget page, http: or https:", Command::run,    Value::page,   &Choice::weather_page, nullptr},
    {"--radio-page",   "URL",         "address of the radio page, http: or https:",        Command::run,       Value::page,   &Choice::radio_page,   nullptr},
    {"--radio",        "on|off",      "play the radio, or load no radio page at all",     Command::run,       Value::on_off, nullptr,               &Choice::radio},
    {"--autostart",    "on|off",      "start Velumo with your session, or stop doing so", Command::autostart, Value::on_off, nullptr,               nullptr},
    {"--help",         "",            "show this text and end",                           Command::help,      Value::none,   nullptr,               nullptr},
    {"--version",      "",            "show the version and end",                         Command::version,   Value::none,   nullptr,               nullptr},
}};
// clang-format on

/// The settings file's group.
inline constexpr TextView kSettingsGroup = "Velumo";

/// Input that Velumo cannot start with: `what` names the option, or the file
/// and line; `reason` says why.
struct Problem {
  Text what;
  Text reason;
};

/// What the command line asks for.
struct CommandLine {
  Command command = Command::run;
  bool autostart_on = false;
  Choice choice;
};

/// The command line without the program's name.
std::variant<CommandLine, Problem> parse_command_line(std::span<const TextView> arguments);

/// What a settings file chose, and a line for each thing in it that Velumo ignores.
struct SettingsFile {
  Choice choice;
  std::vector<Text> warnings;
};

/// The text of the settings file at `path`, a key file in UTF-8.
std::variant<SettingsFile, Problem> parse_settings(TextView path, TextView text);

/// Each page's address from the command line, else from the settings file,
/// else the built-in host's designed address: from the first of them that
/// names the page's host or its address. The radio's address is empty when
/// the first source that says so turns the radio off.
PageAddresses choose_pages(const Choice& command_line, const Choice& file, const Hosts& built_in);

/// One line naming every option.
Text usage_line();
/// The text of --help.
Text help_text(TextView settings_path, const Hosts& built_in);

/// What start-up decided.
struct Start {
  bool run = false;  ///< open the window on `pages`
  int status = 0;    ///< the exit status when not
  PageAddresses pages{};  ///< the radio's empty with the radio off
  Text out{};  ///< for stdout
  Text err{};  ///< for stderr
};

/// Decides from the command line, the session's settings file and the
/// built-in hosts whether to open the window and on which hosts, or what to
/// say and with which status to end: 0 after --help, --version and
/// --autostart, 1 when autostart fails, 2 on bad input.
Start plan_start(std::span<const TextView> arguments, Session& session, const Hosts& built_in,
                 TextView version);

/// The line a second start says before it ends, having brought the running
/// Velumo's window to the front; the other when that window did not show up.
inline constexpr TextView kAlreadyRunning =
    "Velumo is already running: its window is brought to the front";
inline constexpr TextView kAlreadyRunningNoWindow =
    "Velumo is already running; its window did not show up in time";
/// The line on a desktop where no program may bring another's window to the front.
inline constexpr TextView kAlreadyRunningNotRaised =
    "Velumo is already running; this desktop lets no program bring its window to the front";

}  // namespace velumo

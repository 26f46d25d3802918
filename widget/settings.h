// Settings at start-up: the command line, the settings file and the built-in
// hosts, in that order of precedence, and the one check of a host.
//
// It handles: the table of options, the check of a host, the key file's text,
// and what start-up says and which status it ends with.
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

namespace velumo {

/// The hosts of the two pages, each "name" or "name:port".
struct Hosts {
  Text weather;
  Text radio;
};

/// Hosts chosen by one source; nothing where it chose none.
struct HostChoice {
  std::optional<Text> weather;
  std::optional<Text> radio;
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

/// What a start asks for.
enum class Command { run, help, version, autostart };

/// One option of the command line; a host option is also a key of the
/// settings file, its name without the leading "--".
struct OptionSpec {
  std::string_view name;                  ///< "--weather-host"
  std::string_view value;                 ///< what follows it in the usage, "" for none
  std::string_view help;                  ///< its line in the usage text
  Command command;                        ///< what it asks for; run for a host
  std::optional<Text> HostChoice::*host;  ///< the host it sets, or none
};

// clang-format off
inline constexpr std::array<OptionSpec, 5> kOptions{{
    // name              value          help                                                command            host
    {"--weather-host", "HOST[:PORT]", "host of the weather widget page",                  Command::run,       &HostChoice::weather},
    {"--radio-host",   "HOST[:PORT]", "host of the radio page",                           Command::run,       &HostChoice::radio},
    {"--autostart",    "on|off",      "start Velumo with your session, or stop doing so", Command::autostart, nullptr},
    {"--help",         "",            "show this text and end",                           Command::help,      nullptr},
    {"--version",      "",            "show the version and end",                         Command::version,   nullptr},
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
  HostChoice hosts;
};

/// The command line without the program's name.
std::variant<CommandLine, Problem> parse_command_line(std::span<const TextView> arguments);

/// What a settings file chose, and a line for each thing in it that Velumo ignores.
struct SettingsFile {
  HostChoice hosts;
  std::vector<Text> warnings;
};

/// The text of the settings file at `path`, a key file in UTF-8.
std::variant<SettingsFile, Problem> parse_settings(TextView path, TextView text);

/// Each host from the command line, else from the settings file, else the built-in one.
Hosts choose_hosts(const HostChoice& command_line, const HostChoice& file, const Hosts& built_in);

/// One line naming every option.
Text usage_line();
/// The text of --help.
Text help_text(TextView settings_path, const Hosts& built_in);

/// What start-up decided.
struct Start {
  bool run = false;  ///< open the window on `hosts`
  int status = 0;    ///< the exit status when not
  Hosts hosts{};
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

// The options of the command line and the keys of the settings file: one
// table, and what a source (the command line, the settings file) chose.
//
// It handles: the table, finding an option or a key in it, checking a value
// for its kind, and the rule that one source names each page one way only.
// It does not handle: reading the command line or the settings file (see
// command_line.h and settings_file.h), or the precedence between them
// (precedence.h).
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/rules/translate.h"
#include "platform/text.h"

namespace velumo {

/// What one source (the command line, the settings file) chose; nothing
/// where it chose nothing.
struct Choice {
  std::optional<Text> weather_host;
  std::optional<Text> radio_host;
  std::optional<Text> weather_page;  ///< the weather page's whole address
  std::optional<Text> radio_page;    ///< the radio page's whole address
  std::optional<bool> radio;         ///< whether the radio plays at all
  std::optional<Text> station;       ///< a station's stream, playlist or name: the radio's third way
  std::optional<Text> station_directory;  ///< one station directory server's base address
  std::optional<Text> place;              ///< the weather page's place: a name or LAT,LON
  std::optional<Text> units;              ///< "metric" or "imperial"
  std::optional<Text> forecast_service;   ///< the forecast service's base address
  std::optional<Text> geocoding_service;  ///< the geocoder's base address
};

/// What a start asks for.
enum class Command { run, help, version, autostart };

/// What an option's value is.
enum class Value { none, host, page, station, on_off, place, units, service };

/// One option of the command line; one that sets a Choice is also a key of
/// the settings file, its name without the leading "--".
struct OptionSpec {
  std::string_view name;               ///< "--weather-host"
  std::string_view value;              ///< what follows it in the usage, "" for none
  std::string_view help;               ///< its line in --help, English: shown through tr()
  Command command;                     ///< what it asks for; run for a setting
  Value kind;                          ///< how its value is checked
  std::optional<Text> Choice::*text;   ///< the host or address it sets, or none
  std::optional<bool> Choice::*flag;   ///< the switch it sets, or none
  /// Whether it is a setting of the run (also a key of the settings file).
  constexpr bool sets() const { return text || flag; }
};

// clang-format off
inline constexpr std::array<OptionSpec, 14> kOptions{{
    // name              value          help                                                command            kind          text                    flag
    {"--weather-host", "HOST[:PORT]", tr_noop("host of the weather widget page"),                  Command::run,       Value::host,   &Choice::weather_host, nullptr},
    {"--radio-host",   "HOST[:PORT]", tr_noop("host of the radio page"),                           Command::run,       Value::host,   &Choice::radio_host,   nullptr},
    {"--weather-page", "URL",         tr_noop("address of the weather widget page, http: or https:"), Command::run,    Value::page,   &Choice::weather_page, nullptr},
    {"--radio-page",   "URL",         tr_noop("address of the radio page, http: or https:"),        Command::run,       Value::page,   &Choice::radio_page,   nullptr},
    {"--station",      "URL|NAME",    tr_noop("a station to play: its stream, its playlist or its name"), Command::run,  Value::station, &Choice::station,    nullptr},
    {"--station-directory", "URL",    tr_noop("the station directory server to ask for a name"),   Command::run,       Value::page,   &Choice::station_directory, nullptr},
    {"--radio",        "on|off",      tr_noop("play the radio, or load no radio page at all"),     Command::run,       Value::on_off, nullptr,               &Choice::radio},
    {"--place",        "NAME|LAT,LON", tr_noop("the place of Velumo's own weather page"),           Command::run,       Value::place,  &Choice::place,        nullptr},
    {"--units",        "metric|imperial", tr_noop("the units of Velumo's own weather page"),        Command::run,       Value::units,  &Choice::units,        nullptr},
    {"--forecast-service", "URL",     tr_noop("base address of the forecast service"),             Command::run,       Value::service, &Choice::forecast_service, nullptr},
    {"--geocoding-service", "URL",    tr_noop("base address of the place-name service"),           Command::run,       Value::service, &Choice::geocoding_service, nullptr},
    {"--autostart",    "on|off",      tr_noop("start Velumo with your session, or stop doing so"), Command::autostart, Value::on_off, nullptr,               nullptr},
    {"--help",         "",            tr_noop("show this text and end"),                           Command::help,      Value::none,   nullptr,               nullptr},
    {"--version",      "",            tr_noop("show the version and end"),                         Command::version,   Value::none,   nullptr,               nullptr},
}};
// clang-format on

/// Input that Velumo cannot start with: `what` names the option, or the file
/// and line; `reason` says why.
struct Problem {
  Text what;
  Text reason;
};

/// The option named `name` ("--radio-host"), or null.
const OptionSpec* find_option(TextView name);
/// The option whose settings-file key is `key` ("radio-host"), or null.
const OptionSpec* find_key(TextView key);

/// Why `value` is no good for `option`, as a whole reason in the user's
/// language, or nothing.
std::optional<Text> check_value(const OptionSpec& option, TextView value);

/// Sets what `option` chooses to `value` (already checked) in `choice`.
void set_choice(const OptionSpec& option, TextView value, Choice& choice);

/// Turns an option into what a source calls it: "--radio-host" on the
/// command line, "radio-host" in the settings file.
using OptionName = Text (*)(const OptionSpec&);

/// The problem when `choice` names one page two ways (the radio by its host,
/// its page's address or a station), in the words of `name`, its reason in the
/// user's language.
std::optional<Problem> both_ways(const Choice& choice, OptionName name);

}  // namespace velumo

/*
 * Turns the arguments and the settings file into one `Start` value; it opens no window and prints
 * nothing itself, but leaves text for the caller in `out` and `err`. plan_start() parses the
 * command line first and answers help, version and autostart at once. Only a plain run goes on to
 * read the settings file, choose the pages and fill in the station or weather settings those pages
 * need. A problem on the way ends in refused(), and the `Session` port is the one source of paths,
 * file text and locales.
 */
#include "settings/start_plan.h"

#include "platform/error.h"
#include "platform/rules/translate.h"
#include "settings/command_line.h"
#include "settings/help_text.h"
#include "settings/settings_file.h"
#include "weather/language.h"
#include "weather/place.h"
#include "weather/units.h"

namespace velumo {
namespace {

// `run` keeps its default of false, so the caller gets only a status and a text: {"the built-in
// station", "is empty"} gives "velumo: the built-in station: is empty", then the usage line.
Start refused(const Problem& problem) {
  return {.status = 2,
          .err = "velumo: " + problem.what + ": " + problem.reason + "\n" + usage_line()};
}

Start autostart(Session& session, bool on) {
  try {
    const AutostartChange change = session.set_autostart(on);
    // TRANSLATORS: {0} is the path of the autostart entry, in all three lines.
    const Text said = on              ? tr("Velumo now starts with your session: {0}")
                      : change.was_on ? tr("Velumo no longer starts with your session: {0}")
                                      : tr("Velumo did not start with your session; nothing to "
                                           "remove: {0}");
    return {.out = fill(said, {change.where}) + "\n"};
  } catch (const Error& error) {
    return {.status = 1, .err = "velumo: " + Text(error.what()) + "\n"};
  }
}

/// The settings file's choice, or the problem with it.
std::variant<SettingsFile, Problem> settings_file(Session& session) {
  const Text path = session.settings_path();
  try {
    const std::optional<Text> text = session.read_settings();
    // A missing file counts as an empty one: no choices, no warnings, and the start goes on.
    if (!text) return SettingsFile{};
    return parse_settings(path, *text);
  } catch (const Error& error) {
    // Turned into a Problem, a failed read ends with status 2 through refused(), not with
    // autostart's 1.
    return Problem{error.action(), error.reason()};
  }
}

/// The first of the two sources that names `what`, or nothing.
std::optional<Text> first(const Choice& line, const Choice& file, std::optional<Text> Choice::*what) {
  // Tests whether the option is set, not whether it has text: one set to "" on the command line
  // still hides the file's.
  return line.*what ? line.*what : file.*what;
}

// Drops every slash at the end, so "host/v1//" becomes "host/v1"; text of slashes alone becomes
// empty, which ends the loop.
Text without_trailing_slash(Text address) {
  while (address.ends_with('/')) address.pop_back();
  return address;
}

/// What Velumo's own weather page is asked to show: the place, the units and
/// the services from the command line, else the settings file; the language
/// and, unless set, the units from the user's locale.
weather::WeatherSettings weather_settings(const Choice& line, const Choice& file,
                                          Session& session) {
  using namespace weather;
  WeatherSettings chosen;
  if (const auto place = first(line, file, &Choice::place)) {
    // There is no error path here or for the units below: both texts must already be known to
    // parse, or std::get throws and the dereference is undefined.
    chosen.place = std::get<PlaceSetting>(parse_place(*place));
  }
  const auto units = first(line, file, &Choice::units);
  // The measurement locale is asked only when neither source names units.
  chosen.units = units ? *parse_units(*units) : units_for_locale(session.measurement_locale());
  chosen.language = language_for_locale(session.messages_locale());
  chosen.forecast_service = without_trailing_slash(
      first(line, file, &Choice::forecast_service).value_or(Text(kForecastService)));
  chosen.geocoding_service = without_trailing_slash(
      first(line, file, &Choice::geocoding_service).value_or(Text(kGeocodingService)));
  return chosen;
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
  // Read only after the switch, so a broken settings file cannot block --help, --version or
  // --autostart.
  const auto file = settings_file(session);
  if (const auto* problem = std::get_if<Problem>(&file)) return refused(*problem);
  const SettingsFile& settings = std::get<SettingsFile>(file);
  Start start{.run = true, .pages = choose_pages(line.choice, settings.choice, built_in)};
  if (start.pages.radio == kStationPage) {
    // Relies on choose_station() returning a value whenever the radio page is kStationPage.
    const auto station = parse_station(*choose_station(line.choice, settings.choice, built_in));
    if (const auto* problem = std::get_if<Text>(&station)) {
      return refused({tr("the built-in station"), *problem});
    }
    start.station = std::get<StationSetting>(station);
    start.station_directory = choose_station_directory(line.choice, settings.choice);
  }
  if (start.pages.weather == kOwnWeatherPage) {
    start.weather = weather_settings(line.choice, settings.choice, session);
  }
  // Warnings do not stop the start: `run` stays true and the lines go out through `err`.
  for (const Text& warning : settings.warnings) start.err += warning + "\n";
  return start;
}

SecondStart second_start() {
  return {.caption = Text(kForm1Layout.caption),
          .raised = tr("Velumo is already running: its window is brought to the front"),
          .no_window = tr("Velumo is already running; its window did not show up in time"),
          .not_raised = tr("Velumo is already running; this desktop lets no program bring its "
                           "window to the front")};
}

}  // namespace velumo

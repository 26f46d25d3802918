#include "settings/start_plan.h"

#include "platform/error.h"
#include "settings/command_line.h"
#include "settings/help_text.h"
#include "settings/settings_file.h"

namespace velumo {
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
  Start start{.run = true, .pages = choose_pages(line.choice, settings.choice, built_in)};
  if (start.pages.radio == kStationPage) {
    const auto station = parse_station(*choose_station(line.choice, settings.choice, built_in));
    if (const auto* problem = std::get_if<Text>(&station)) {
      return refused({"the built-in station", *problem});
    }
    start.station = std::get<StationSetting>(station);
    start.station_directory = choose_station_directory(line.choice, settings.choice);
  }
  for (const Text& warning : settings.warnings) start.err += warning + "\n";
  return start;
}

SecondStart second_start() {
  return {.caption = Text(kForm1Layout.caption),
          .raised = "Velumo is already running: its window is brought to the front",
          .no_window = "Velumo is already running; its window did not show up in time",
          .not_raised = "Velumo is already running; this desktop lets no program bring its window "
                        "to the front"};
}

}  // namespace velumo

#include "settings/help_text.h"

#include <algorithm>

#include "platform/rules/translate.h"
#include "settings/options.h"
#include "settings/settings_file.h"

namespace velumo {

Text usage_line() {
  Text line = "velumo";
  for (const OptionSpec& option : kOptions) {
    line.append(" [").append(option.name);
    if (!option.value.empty()) line.append(" ").append(option.value);
    line.append("]");
  }
  // TRANSLATORS: {0} is the program's name and every option: "velumo [--weather-host ...] ...".
  return fill(tr("usage: {0}"), {line}) + "\n";
}

Text help_text(TextView settings_path, const Hosts& built_in) {
  Text text = usage_line() + tr("Velumo: a weather backdrop with background radio.") + "\n\n" +
              tr("Options:") + "\n";
  // The left column holds only option names and what their values look
  // like, never translated: ASCII, so its width is its length.
  for (const OptionSpec& option : kOptions) {
    Text left = "  ";
    left.append(option.name);
    if (!option.value.empty()) left.append(" ").append(option.value);
    left.resize(std::max<std::size_t>(left.size() + 2, 30), ' ');
    text += left + tr(option.help) + "\n";
  }
  // TRANSLATORS: {0} is the settings file's path; its keys follow on the next lines.
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) of
  // one long sum of strings here.
  text += "\n";
  text += fill(tr("Settings file: {0}"), {settings_path});
  text.append("\n  [").append(kSettingsGroup).append("]\n");
  for (const OptionSpec& option : kOptions) {
    if (option.sets()) {
      text += "  " + Text(option.name.substr(2)) + "=" + Text(option.value) + "\n";
    }
  }
  const Text weather = !built_in.weather.empty()
                           // TRANSLATORS: {0} is a host name and port, "127.0.0.1:8631".
                           ? fill(tr("the weather host {0}"), {built_in.weather})
                           : tr("Velumo's own weather page");
  const Text radio = !built_in.radio.empty()
                         // TRANSLATORS: {0} is a host name and port.
                         ? fill(tr("the radio host {0}"), {built_in.radio})
                         : !built_in.station.empty()
                               // TRANSLATORS: {0} is a station's address or name.
                               ? fill(tr("the station {0}"), {built_in.station})
                               : tr("no radio");
  // TRANSLATORS: {0} is how Velumo shows the weather when nothing else names
  // it ("the weather host 127.0.0.1:8631", "Velumo's own weather page"), {1}
  // what it plays ("the radio host ...", "the station ...", "no radio").
  // Keep the lines within 80 columns; a Chinese character takes two.
  text += fill(tr("The command line wins over the settings file, which wins over what Velumo is\n"
                  "built with: {0},\n"
                  "{1}.\n"
                  "For each page the first of them that names it decides, the radio by its host,\n"
                  "its page's address or a station; naming one page two ways in one place is an\n"
                  "error. The radio plays unless it is off."),
               {weather, radio}) +
          "\n";
  // TRANSLATORS: keep the lines within 80 columns; a Chinese character takes two.
  text += tr("A station is the http: or https: address of a stream or a playlist (PLS, M3U),\n"
             "or a name to look up in the station directory.\n"
             "Velumo's own weather page shows the place's weather from the forecast service;\n"
             "with no place set, the city of the system's time zone.") +
          "\n";
  return text;
}

}  // namespace velumo

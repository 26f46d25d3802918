#include "settings/help_text.h"

#include <algorithm>

#include "settings/options.h"
#include "settings/settings_file.h"

namespace velumo {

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
    if (option.sets()) {
      text += "  " + Text(option.name.substr(2)) + "=" + Text(option.value) + "\n";
    }
  }
  const Text weather = built_in.weather.empty() ? Text("Velumo's own weather page")
                                                 : "the weather host " + built_in.weather;
  const Text radio = !built_in.radio.empty()    ? "the radio host " + built_in.radio
                     : !built_in.station.empty() ? "the station " + built_in.station
                                                 : Text("no radio");
  text += "The command line wins over the settings file, which wins over what Velumo is\n"
          "built with: " +
          weather + ",\n" + radio +
          ".\nFor each page the first of them that names it decides, the radio by its host,\n"
          "its page's address or a station; naming one page two ways in one place is an\n"
          "error. The radio plays unless it is off.\n"
          "A station is the http: or https: address of a stream or a playlist (PLS, M3U),\n"
          "or a name to look up in the station directory.\n"
          "Velumo's own weather page shows the place's weather from the forecast service;\n"
          "with no place set, the city of the system's time zone.\n";
  return text;
}

}  // namespace velumo

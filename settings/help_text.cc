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
  text += "The command line wins over the settings file, which wins over the built-in hosts\n(" +
          built_in.weather + " and " + built_in.radio +
          "). For each page the first of them that names its host or its address\n"
          "decides; naming both in one place is an error. The radio plays unless it is off.\n";
  return text;
}

}  // namespace velumo

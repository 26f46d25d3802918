// The settings file: a key file in UTF-8 whose [Velumo] group holds the same
// settings as the command line, each key an option's name without "--".
//
// It handles: the file's text: groups, keys, comments, a byte order mark,
// and what in it Velumo ignores (with a line for each).
// It does not handle: where the file lives or reading it; the `Session`
// port supplies those.
#pragma once

#include <variant>
#include <vector>

#include "platform/text.h"
#include "settings/options.h"

namespace velumo {

/// The settings file's group.
inline constexpr TextView kSettingsGroup = "Velumo";

/// What a settings file chose, and a line for each thing in it that Velumo ignores.
struct SettingsFile {
  Choice choice;
  std::vector<Text> warnings;
};

/// The text of the settings file at `path`, a key file in UTF-8.
std::variant<SettingsFile, Problem> parse_settings(TextView path, TextView text);

}  // namespace velumo

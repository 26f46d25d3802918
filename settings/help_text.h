// What --help and a refused start print: the usage line and the help text,
// both made from the option table.
#pragma once

#include "platform/text.h"
#include "settings/precedence.h"

namespace velumo {

/// One line naming every option.
Text usage_line();
/// The text of --help.
Text help_text(TextView settings_path, const Hosts& built_in);

}  // namespace velumo

// The command line: options, their values, and what a start asks for.
//
// It handles: "--name value" and "--name=value", an option's value checked
// for its kind, an action (--help, --version, --autostart) that goes alone.
// It does not handle: the settings file, or which source wins (precedence.h).
#pragma once

#include <span>
#include <variant>

#include "platform/text.h"
#include "settings/options.h"

namespace velumo {

/// What the command line asks for.
struct CommandLine {
  Command command = Command::run;
  bool autostart_on = false;
  Choice choice;
};

/// The command line without the program's name.
std::variant<CommandLine, Problem> parse_command_line(std::span<const TextView> arguments);

}  // namespace velumo

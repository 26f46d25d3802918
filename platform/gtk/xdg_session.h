// The user's session on Linux, as the XDG base directory and autostart
// specifications lay it out: the settings file under $XDG_CONFIG_HOME/velumo/
// and an autostart entry under $XDG_CONFIG_HOME/autostart/.
#pragma once

#include "platform/session.h"

namespace velumo::gtk {

class XdgSession : public Session {
 public:
  /// $XDG_CONFIG_HOME/velumo/velumo.conf, by default ~/.config/velumo/velumo.conf.
  Text settings_path() override;
  /// The file's bytes; nothing when it does not exist.
  std::optional<Text> read_settings() override;
  /// Writes or removes $XDG_CONFIG_HOME/autostart/velumo.desktop.
  AutostartChange set_autostart(bool on) override;
};

/// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
Text config_home();
/// The autostart entry that starts the executable at `program`; throws Error
/// for a path that no entry can hold (a line break).
Text autostart_entry(TextView program);

}  // namespace velumo::gtk

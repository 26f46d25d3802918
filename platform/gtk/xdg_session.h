// The user's session on Linux, as the XDG base directory and autostart
// rules lay it out: the settings file under $XDG_CONFIG_HOME/velumo/,
// an autostart entry under $XDG_CONFIG_HOME/autostart/ and the forecast's
// cache under $XDG_CACHE_HOME/velumo/; the time zone and the locale as GLib
// reads them.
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
  /// $TZ when it is set, else the target of the /etc/localtime link, else
  /// the first line of /etc/timezone.
  Text time_zone() override;
  /// The first of GLib's language names: LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
  Text messages_locale() override;
  /// LC_ALL, else LC_MEASUREMENT, else LANG.
  Text measurement_locale() override;
  /// $XDG_CACHE_HOME/velumo/forecast.json, by default ~/.cache/velumo/forecast.json.
  Text cache_path() override;
  std::optional<Text> read_cache() override;
  /// Writes through a temporary file renamed over the old one, in a folder
  /// for the user alone.
  void write_cache(TextView text) override;
};

/// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
Text config_home();
/// The autostart entry that starts the executable at `program`; throws Error
/// for a path that no entry can hold (a line break).
Text autostart_entry(TextView program);

}  // namespace velumo::gtk

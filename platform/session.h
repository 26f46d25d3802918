// What start-up needs of the user's session on each platform: where the
// settings file lives and its bytes, the programs started with the session,
// what a second start in the same session looks for and says, and what
// Velumo's own weather page needs of the user: their time zone, their
// locale, and a cache for the last good forecast.
#pragma once

#include <optional>

#include "platform/text.h"

namespace velumo {

/// What an autostart change did.
struct AutostartChange {
  Text where;   ///< the file or registry value it concerns
  bool was_on;  ///< whether Velumo started with the session before
};

/// What the one-instance code of a port needs from start-up: the caption of
/// the running Velumo's window, by which a second start finds it, and the
/// lines that second start says before it ends.
struct SecondStart {
  Text caption;     ///< the caption of Velumo's window
  Text raised;      ///< its window was brought to the front
  Text no_window;   ///< its window did not show up in time
  Text not_raised;  ///< the desktop lets no program bring another's window to the front
};

class Session {
 public:
  virtual ~Session() = default;

  /// The path of the settings file, whether or not it exists; never fails.
  virtual Text settings_path() = 0;
  /// The settings file's bytes, or nothing when there is no such file;
  /// throws Error when it is there but cannot be read.
  virtual std::optional<Text> read_settings() = 0;
  /// Adds Velumo to (`on`) or removes it from the programs started with the
  /// user's session; throws Error when that cannot be done.
  virtual AutostartChange set_autostart(bool on) = 0;

  /// The user's time zone as the system names it, unread: on Linux the TZ
  /// variable's value when it is set, else where /etc/localtime links to
  /// ("/usr/share/zoneinfo/Europe/Berlin"); on Windows the time zone's key
  /// name ("W. Europe Standard Time"). "" when the system names none.
  virtual Text time_zone() = 0;
  /// The name of the locale that chooses the language of what Velumo shows
  /// ("zh_CN.UTF-8", "en-US"), "" for the default.
  virtual Text messages_locale() = 0;
  /// The name of the locale that chooses the units of measurement.
  virtual Text measurement_locale() = 0;
  /// The path of the file that keeps the last good forecast, whether or not
  /// it exists; never fails.
  virtual Text cache_path() = 0;
  /// The cache file's bytes, or nothing when there is none or it cannot be
  /// read; never throws.
  virtual std::optional<Text> read_cache() = 0;
  /// Replaces the cache file whole (a reader never sees half of it); throws
  /// Error when it cannot.
  virtual void write_cache(TextView text) = 0;
};

}  // namespace velumo

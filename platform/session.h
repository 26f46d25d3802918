// What start-up needs of the user's session on each platform: where the
// settings file lives and its bytes, and the programs started with the session.
#pragma once

#include <optional>

#include "platform/text.h"

namespace velumo {

/// What an autostart change did.
struct AutostartChange {
  Text where;   ///< the file or registry value it concerns
  bool was_on;  ///< whether Velumo started with the session before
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
};

}  // namespace velumo

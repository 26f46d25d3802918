// The user's session on Windows: the settings file %APPDATA%\Velumo\velumo.ini,
// the per-user Run key of the registry, the forecast's cache under
// %LOCALAPPDATA%\Velumo, and the system's time zone and locale.
#pragma once

#include <vector>

#include "platform/session.h"

namespace velumo::win32 {

/// The registry key whose values Windows starts with the user's session.
inline constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
/// Velumo's value under kRunKey.
inline constexpr const wchar_t* kRunValue = L"Velumo";

class Win32Session : public Session {
 public:
  /// %APPDATA%\Velumo\velumo.ini.
  Text settings_path() override;
  /// The file's bytes; nothing when it does not exist.
  std::optional<Text> read_settings() override;
  /// Sets or removes the value Velumo under HKCU\kRunKey: the quoted path
  /// of this executable.
  AutostartChange set_autostart(bool on) override;
  /// The key name of the system's time zone ("W. Europe Standard Time").
  Text time_zone() override;
  /// The name of the user's interface language ("zh-CN").
  Text messages_locale() override;
  /// The name of the user's locale ("en-US"), whose region decides the units.
  Text measurement_locale() override;
  /// %LOCALAPPDATA%\Velumo\forecast.json.
  Text cache_path() override;
  std::optional<Text> read_cache() override;
  /// Writes a temporary file beside it and moves it over the old one.
  void write_cache(TextView text) override;
};

/// The program's command line without its name, word by word in UTF-8.
std::vector<Text> command_line();

}  // namespace velumo::win32

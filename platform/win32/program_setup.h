// What velumo.exe sets up for itself before it opens its window.
//
// The browser control renders pages in an old compatibility mode unless the
// program asks for a newer one, and widget pages written for today's
// browsers then fail with script errors. The program asks for the newest
// mode through the per-user feature control value for its own executable
// name. A program started from the Start menu or Explorer has no console for
// its "velumo:" lines; they also go to a small log file.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>
#include <string>

#include "platform/text.h"

namespace velumo::win32 {

/// The newest document mode, whatever the page declares.
inline constexpr DWORD kBrowserEmulation = 11001;
/// Where the feature control values lie, under HKEY_CURRENT_USER.
inline constexpr const wchar_t* kBrowserEmulationKey =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

/// Writes `mode` as the value `program` of `key` unless it holds that already.
/// Touches no other value. Throws velumo::Error when it cannot.
void write_browser_emulation(HKEY key, const std::wstring& program, DWORD mode);

/// Sets the newest document mode for this program's executable name; a
/// failure is reported in one line and does not stop the start.
void set_browser_emulation() noexcept;

/// Keeps the last `capacity` lines reported, with their time, in a file.
class LogFile {
 public:
  /// Starts from the lines that `path` holds already.
  LogFile(std::wstring path, std::size_t capacity);
  /// Adds `line` and writes the file anew; throws velumo::Error when it cannot.
  void add(TextView line);

 private:
  std::wstring path_;
  std::size_t capacity_;
  std::deque<std::string> lines_;
};

/// %LOCALAPPDATA%\Velumo\velumo.log, with its folder made; empty when there is no such place.
std::wstring log_file_path();

/// Sends every reported line also to the log file, keeping its last few hundred lines.
void start_log_file() noexcept;

/// Both, before the window is made.
void set_up_program() noexcept;

}  // namespace velumo::win32

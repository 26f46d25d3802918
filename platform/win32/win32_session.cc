/*
 * Reads and writes what the program keeps in the user's session and asks Windows for its time zone
 * and locale. Folders come from the environment or the shell through user_folder, texts cross
 * between UTF-8 and UTF-16 around the system calls, and file and registry handles close themselves
 * through the two closers. No state is kept between calls: paths are worked out afresh. Settings,
 * autostart and writing the cache report failures by throwing Error, a cache that cannot be opened
 * counts as none, and a time zone or locale that cannot be told is an empty text.
 */
#include "platform/win32/win32_session.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/error.h"
#include "platform/rules/translate.h"
#include "platform/win32/wide_text.h"

namespace velumo::win32 {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using KeyHandle = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

/// A user's folder: the one the environment `variable` names, else the
/// shell's known folder `id`. With neither, the path says where it would be
/// ("%APPDATA%"); reading finds no file there.
std::wstring user_folder(const wchar_t* variable, REFKNOWNFOLDERID id) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(variable, buffer, MAX_PATH);
  // The length leaves out the closing null when the text fits and is the size needed when it does
  // not: 259 characters return 259 and are taken, 260 return 261 and fall through to the shell, as
  // does an unset or empty variable (0).
  if (length > 0 && length < MAX_PATH) return buffer;
  PWSTR known = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &known))) folder = known;
  CoTaskMemFree(known);
  return folder.empty() ? L"%" + std::wstring(variable) + L"%" : folder;
}

/// The roaming application data folder: %APPDATA%, else the shell's.
std::wstring app_data() { return user_folder(L"APPDATA", FOLDERID_RoamingAppData); }

/// The full path of this executable.
std::wstring own_program() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) throw Error(tr("finding the program's own path"), system_message(GetLastError()));
    // A full buffer means the path was cut short, so the buffer is doubled and the call made
    // again: 260, 520, 1040 characters.
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}

/// The local application data folder: %LOCALAPPDATA%, else the shell's.
std::wstring local_app_data() { return user_folder(L"LOCALAPPDATA", FOLDERID_LocalAppData); }

Text locale_name(LCID id) {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (!LCIDToLocaleName(id, name, LOCALE_NAME_MAX_LENGTH, 0)) return {};
  return to_utf8(name);
}

Text run_value_name() { return "HKCU\\" + to_utf8(kRunKey) + "\\" + to_utf8(kRunValue); }

}  // namespace

std::vector<Text> command_line() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<Text> texts;
  for (int i = 1; i < count; ++i) texts.push_back(to_utf8(words[i]));
  LocalFree(words);
  return texts;
}

Text Win32Session::settings_path() { return to_utf8(app_data() + L"\\Velumo\\velumo.ini"); }

std::optional<Text> Win32Session::read_settings() {
  const Text path = settings_path();
  HANDLE raw = CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (raw == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    throw Error(path, system_message(error));
  }
  // Owned only after the check above: INVALID_HANDLE_VALUE is not null, so the closer would run on
  // it.
  const FileHandle file(raw);
  Text text;
  char buffer[4096];
  DWORD got = 0;
  // A read of 0 bytes marks the end: a file of 10000 bytes comes as 4096, 4096, 1808 and 0. An
  // empty file gives an empty text, not nothing.
  do {
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
      throw Error(path, system_message(GetLastError()));
    }
    text.append(buffer, got);
  } while (got > 0);
  return text;
}

AutostartChange Win32Session::set_autostart(bool on) {
  const Text where = run_value_name();
  HKEY raw = nullptr;
  const LSTATUS opened = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0,
                                         KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &raw, nullptr);
  if (opened != ERROR_SUCCESS) throw Error(where, system_message(opened));
  const KeyHandle key(raw);
  // Read before the change, and by presence alone: a value that holds some other path counts as on
  // too.
  const bool was_on =
      RegQueryValueExW(key.get(), kRunValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  if (!on) {
    const LSTATUS deleted = RegDeleteValueW(key.get(), kRunValue);
    // A value that is already missing is the state asked for.
    if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) {
      throw Error(where, system_message(deleted));
    }
    return {where, was_on};
  }
  // Quoted so that a path with spaces stays one word.
  const std::wstring command = L"\"" + own_program() + L"\"";
  // The size is in bytes and counts the closing null: a command of 20 characters makes 42 bytes.
  const LSTATUS set = RegSetValueExW(key.get(), kRunValue, 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(command.c_str()),
                                     static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  if (set != ERROR_SUCCESS) throw Error(where, system_message(set));
  return {where, was_on};
}

Text Win32Session::time_zone() {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return {};
  return to_utf8(zone.TimeZoneKeyName);
}

Text Win32Session::messages_locale() {
  return locale_name(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT));
}

Text Win32Session::measurement_locale() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (!GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH)) return {};
  return to_utf8(name);
}

Text Win32Session::cache_path() { return to_utf8(local_app_data() + L"\\Velumo\\forecast.json"); }

std::optional<Text> Win32Session::read_cache() {
  std::ifstream file(std::filesystem::path(to_wide(cache_path())), std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return text.str();
}

void Win32Session::write_cache(TextView text) {
  const std::wstring path = to_wide(cache_path());
  const std::wstring folder = path.substr(0, path.rfind(L'\\'));
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    throw Error(to_utf8(folder), system_message(GetLastError()));
  }
  // In the cache's own folder, so the move is a rename within one volume, and until then the old
  // cache stays as it was. A leftover from a failed write is truncated by the next one.
  const std::wstring temporary = path + L".new";
  {
    std::ofstream file(std::filesystem::path(temporary), std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushed here because the destructor would swallow a failed write. The end of the block then
    // closes the file, which has to happen before the move.
    if (!file.flush()) throw Error(cache_path(), tr("the file cannot be written"));
  }
  if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    throw Error(cache_path(), system_message(GetLastError()));
  }
}

}  // namespace velumo::win32

/*
 * Prepares the process before its window opens: reported lines begin to go to a log file, and the
 * browser control's document mode is written to the registry. The two parts meet in report():
 * start_log_file() installs write_to_log() as its log, so a failure to set the mode can reach the
 * file as well. The log object lives in one process-wide slot, which stays empty when no log could
 * be started. The start functions are noexcept and let the program go on when either part fails.
 */
#include "platform/win32/program_setup.h"

#include "platform/error.h"
#include "platform/rules/report.h"
#include "platform/rules/translate.h"
#include "platform/win32/wide_text.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

namespace velumo::win32 {
namespace {

constexpr std::size_t kLogLines = 400;

// The feature control value is named by the bare file name: "C:\Apps\velumo.exe" has its last
// separator at 7, so the name starts at 8. With no separator, npos + 1 wraps to 0 and the whole
// text is kept.
std::wstring program_file_name() {
  const std::wstring path = program_path();
  return path.substr(path.find_last_of(L"\\/") + 1);
}

// Owns a registry key.
struct Key {
  HKEY handle = nullptr;
  ~Key() {
    if (handle) RegCloseKey(handle);
  }
};

std::unique_ptr<LogFile>& log_file() {
  static std::unique_ptr<LogFile> file;
  return file;
}

void write_to_log(TextView line) noexcept {
  try {
    if (log_file()) log_file()->add(line);
  } catch (...) {
    // stderr has the line already; a log that cannot be written says nothing more.
  }
}

}  // namespace

void write_browser_emulation(HKEY key, const std::wstring& program, DWORD mode) {
  const std::string action = tr("setting the browser control's document mode");
  DWORD value = 0, type = 0, size = sizeof value;
  const LONG read = RegQueryValueExW(key, program.c_str(), nullptr, &type,
                                     reinterpret_cast<BYTE*>(&value), &size);
  // Type and size are checked too, so a value of another type is overwritten even if its bytes
  // happen to match.
  if (read == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value && value == mode) return;
  const LONG written = RegSetValueExW(key, program.c_str(), 0, REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&mode), sizeof mode);
  if (written != ERROR_SUCCESS)
    throw Error(action, system_message(static_cast<unsigned long>(written)));
}

void set_browser_emulation() noexcept {
  try {
    Key key;
    const LONG opened =
        RegCreateKeyExW(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key.handle, nullptr);
    // Registry functions return their error code, so the message is made from that and not from
    // GetLastError().
    if (opened != ERROR_SUCCESS) {
      throw Error(tr("setting the browser control's document mode"),
                  system_message(static_cast<unsigned long>(opened)));
    }
    write_browser_emulation(key.handle, program_file_name(), kBrowserEmulation);
  } catch (const std::exception& error) {
    report(error.what());
  }
}

// A file that is missing or cannot be opened gives an empty log, not an error. Trimming while
// reading keeps at most `capacity` lines in memory, however long the file is.
LogFile::LogFile(std::wstring path, std::size_t capacity)
    : path_(std::move(path)), capacity_(capacity) {
  std::ifstream file{std::filesystem::path(path_)};
  for (std::string line; std::getline(file, line);) {
    lines_.push_back(line);
    if (lines_.size() > capacity_) lines_.pop_front();
  }
}

void LogFile::add(TextView line) {
  // The stamp takes 20 characters and a NUL. It stays empty if the local time cannot be had, and
  // the entry then starts at "velumo: ".
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  if (const std::tm* local = std::localtime(&now))
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", local);
  std::string entry = stamp + std::string("velumo: ");
  for (char c : line) entry += c == '\n' || c == '\r' ? ' ' : c;  // one line stays one line
  // The entry is kept even if the write below throws, so a later add() that succeeds can still
  // write it.
  lines_.push_back(std::move(entry));
  while (lines_.size() > capacity_) lines_.pop_front();

  const std::string action = fill(tr("writing the log {0}"), {to_utf8(path_)});
  const std::wstring temporary = path_ + L".new";
  {
    // Binary mode keeps "\r\n" as written. The inner block closes the stream before the move,
    // since Windows would refuse to rename the file while it is open here.
    std::ofstream file(std::filesystem::path(temporary), std::ios::binary | std::ios::trunc);
    for (const std::string& kept : lines_) file << kept << "\r\n";
    if (!file.flush()) throw Error(action, tr("the file cannot be written"));
  }
  // The finished copy replaces the log in one step, so a failed write leaves the previous log as
  // it was.
  if (!MoveFileExW(temporary.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING))
    throw Error(action, system_message(GetLastError()));
}

std::wstring log_file_path() {
  std::wstring base(MAX_PATH, L'\0');
  const DWORD length =
      GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(), static_cast<DWORD>(base.size()));
  // A length of 0 means unset or empty; one that reaches the buffer's size is the room needed,
  // with nothing usable copied.
  if (length == 0 || length >= base.size()) return {};
  base.resize(length);
  const std::wstring folder = base + L"\\Velumo";
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return {};
  return folder + L"\\velumo.log";
}

void start_log_file() noexcept {
  try {
    const std::wstring path = log_file_path();
    if (path.empty()) return;
    // The log must exist before the callback is installed; if its constructor throws, reporting is
    // left unchanged.
    log_file() = std::make_unique<LogFile>(path, kLogLines);
    set_report_log(write_to_log);
  } catch (...) {
    // No log: the lines still go to stderr.
  }
}

void set_up_program() noexcept {
  start_log_file();
  set_browser_emulation();
}

}  // namespace velumo::win32

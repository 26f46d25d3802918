/*
 * Works out where start-up's text can go and writes it there. attach_console() has to run first:
 * it may point stdout and stderr at the parent's console, and its result tells say() whether the
 * streams or a message box take the text. write_text() then decides at each call, from the
 * stream's own handle, between UTF-16 for a console and the bytes as they are for anything else.
 */
#include "platform/win32/console.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/win32/wide_text.h"

namespace velumo::win32 {
namespace {

bool leads_somewhere(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

bool attach_console() {
  // One stream that already leads somewhere is enough to leave both untouched, so a redirected
  // stream is never reopened on the console.
  if (leads_somewhere(STD_OUTPUT_HANDLE) || leads_somewhere(STD_ERROR_HANDLE)) return true;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  std::FILE* ignored = nullptr;
  freopen_s(&ignored, "CONOUT$", "w", stdout);
  freopen_s(&ignored, "CONOUT$", "w", stderr);
  return true;
}

void write_text(std::FILE* stream, TextView text) {
  std::fflush(stream);
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    // The console shows UTF-16 as it is; bytes it would read in its code page.
    const std::wstring wide = to_wide(text);
    // Continues from what was really written: 20000 units go as 8192, 8192 and 3616. A write of
    // nothing ends the loop, which would otherwise never advance.
    for (std::size_t at = 0; at < wide.size();) {
      DWORD written = 0;
      const auto part = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
      if (!WriteConsoleW(handle, wide.data() + at, part, &written, nullptr) || written == 0) return;
      at += written;
    }
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

void write_report_line(TextView line) noexcept {
  try {
    write_text(stderr, line);
  } catch (...) {  // no memory for its UTF-16: the bytes as they are
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
}

void say(const StartText& start, bool console) {
  if (console) {
    write_text(stdout, start.out);
    write_text(stderr, start.err);
  } else if (!start.runs && !(start.out.empty() && start.err.empty())) {
    const Text text = Text(start.out) + Text(start.err);
    MessageBoxW(nullptr, to_wide(text).c_str(), L"Velumo",
                MB_OK | (start.failed ? MB_ICONERROR : MB_ICONINFORMATION));
  }
}

}  // namespace velumo::win32

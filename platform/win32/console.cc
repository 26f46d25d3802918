#include "platform/win32/console.h"

#include <windows.h>

#include <cstdio>

#include "platform/win32/wide_text.h"

namespace velumo::win32 {
namespace {

bool leads_somewhere(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

bool attach_console() {
  if (leads_somewhere(STD_OUTPUT_HANDLE) || leads_somewhere(STD_ERROR_HANDLE)) return true;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  std::FILE* ignored = nullptr;
  freopen_s(&ignored, "CONOUT$", "w", stdout);
  freopen_s(&ignored, "CONOUT$", "w", stderr);
  return true;
}

void say(const StartText& start, bool console) {
  if (console) {
    std::fwrite(start.out.data(), 1, start.out.size(), stdout);
    std::fwrite(start.err.data(), 1, start.err.size(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
  } else if (!start.runs && !(start.out.empty() && start.err.empty())) {
    const Text text = Text(start.out) + Text(start.err);
    MessageBoxW(nullptr, to_wide(text).c_str(), L"Velumo",
                MB_OK | (start.failed ? MB_ICONERROR : MB_ICONINFORMATION));
  }
}

}  // namespace velumo::win32

/*
 * Chooses the outlet for start-up's text: attach_console finds out whether the standard streams
 * lead anywhere, and say acts on that answer.
 */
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
  // One usable handle is enough: reopening both streams would cut off output redirected to a file
  // or pipe.
  if (leads_somewhere(STD_OUTPUT_HANDLE) || leads_somewhere(STD_ERROR_HANDLE)) return true;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  std::FILE* ignored = nullptr;
  // Attaching alone does not rebind the C streams, which were set up without handles.
  freopen_s(&ignored, "CONOUT$", "w", stdout);
  freopen_s(&ignored, "CONOUT$", "w", stderr);
  return true;
}

void say(const Start& start, bool console) {
  if (console) {
    std::fputs(start.out.c_str(), stdout);
    std::fputs(start.err.c_str(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
  } else if (!start.run && !(start.out + start.err).empty()) {
    MessageBoxW(nullptr, to_wide(start.out + start.err).c_str(), L"Velumo",
                MB_OK | (start.status == 0 ? MB_ICONINFORMATION : MB_ICONERROR));
  }
}

}  // namespace velumo::win32

#include "platform/win32/single_instance.h"

#include <windows.h>

#include <cstdio>

#include "platform/rules/report.h"
#include "platform/rules/translate.h"
#include "platform/win32/console.h"
#include "platform/win32/wide_text.h"

namespace velumo::win32 {
namespace {

/// Restores and activates `window`, which belongs to another process.
void bring_to_front(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  AllowSetForegroundWindow(process);
  // Only a minimized window is restored, because SW_RESTORE would also shrink a maximized one.
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
}

}  // namespace

InstanceMutex::InstanceMutex() {
  handle_ = CreateMutexW(nullptr, FALSE, kInstanceMutex);
  if (!handle_) {
    // TRANSLATORS: {0} is the name of a Windows mutex, {1} the system's reason.
    report(fill(tr("{0}: {1}; more than one Velumo may start"),
                {to_utf8(kInstanceMutex), system_message(GetLastError())}));
    return;
  }
  held_ = GetLastError() != ERROR_ALREADY_EXISTS;
}

InstanceMutex::~InstanceMutex() {
  if (handle_) CloseHandle(handle_);
}

int hand_over(const SecondStart& texts, std::chrono::milliseconds timeout) {
  const std::wstring caption = to_wide(texts.caption);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  HWND window = nullptr;
  while (!window && std::chrono::steady_clock::now() < deadline) {
    window = FindWindowW(kVelumoWindowClass, caption.c_str());
    if (!window) Sleep(50);  // the first Velumo is still opening its window
  }
  if (window) bring_to_front(window);
  write_text(stdout, (window ? texts.raised : texts.no_window) + "\n");
  return 0;
}

}  // namespace velumo::win32

/*
 * Registers a window class when needed and makes a message-only window of it, turning a refusal by
 * the system into an Error.
 */
#include "platform/win32/message_window.h"

#include "platform/error.h"
#include "platform/win32/wide_text.h"

namespace velumo::win32 {

HWND make_message_window(const wchar_t* class_name, WNDPROC procedure, void* owner,
                         TextView what) {
  const Text doing = "making the window for " + Text(what);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = class_name;
  // A later call for the same class finds it registered and goes on; the class then keeps the
  // procedure of the first call.
  if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw Error(doing, system_message(GetLastError()));
  HWND window =
      CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, owner);
  if (!window) throw Error(doing, system_message(GetLastError()));
  return window;
}

}  // namespace velumo::win32

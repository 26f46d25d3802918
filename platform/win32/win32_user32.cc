/*
 * Passes each call on to the user32 function of the same name, converting the window handle and
 * turning BOOL results into bool.
 */
#include "platform/win32/win32_user32.h"

#include <windows.h>

namespace velumo::win32 {

// The shared code has its own copies of these Windows constants; a copy that differs stops the
// build here.
static_assert(user32::kGwlExStyle == GWL_EXSTYLE);
static_assert(user32::kWsExLayered == WS_EX_LAYERED);
static_assert(user32::kLwaColorKey == LWA_COLORKEY);
static_assert(user32::kMouseEventLeftUp == MOUSEEVENTF_LEFTUP);

namespace {

HWND hwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }

}  // namespace

std::int32_t Win32User32::GetWindowLongA(WindowHandle window, int index) {
  // The leading :: picks the Windows function; without it the method would call itself.
  return ::GetWindowLongA(hwnd(window), index);
}

std::int32_t Win32User32::SetWindowLongA(WindowHandle window, int index, std::int32_t value) {
  return ::SetWindowLongA(hwnd(window), index, value);
}

bool Win32User32::SetLayeredWindowAttributes(WindowHandle window, ColorRef key, std::uint8_t alpha,
                                             std::uint32_t flags) {
  // BOOL is an int in which any nonzero value means success, hence the comparison with 0.
  return ::SetLayeredWindowAttributes(hwnd(window), key, alpha, flags) != 0;
}

bool Win32User32::SetCursorPos(int x, int y) { return ::SetCursorPos(x, y) != 0; }

void Win32User32::mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy,
                              std::uint32_t data, std::uintptr_t extra_info) {
  ::mouse_event(flags, dx, dy, data, extra_info);
}

}  // namespace velumo::win32

// The user32 calls, as Windows makes them.
#pragma once

#include "platform/user32.h"

namespace velumo::win32 {

// Holds no state of its own, so instances are interchangeable.
class Win32User32 : public User32 {
 public:
  // ^User32
  std::int32_t GetWindowLongA(WindowHandle window, int index) override;
  // Returns the previous value. A result of 0 can mean failure or a previous value of 0; the last
  // error tells them apart.
  std::int32_t SetWindowLongA(WindowHandle window, int index, std::int32_t value) override;
  bool SetLayeredWindowAttributes(WindowHandle window, ColorRef key, std::uint8_t alpha,
                                  std::uint32_t flags) override;
  bool SetCursorPos(int x, int y) override;
  void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                   std::uintptr_t extra_info) override;
};

}  // namespace velumo::win32

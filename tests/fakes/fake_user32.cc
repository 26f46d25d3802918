/*
 * Each call is written to the shared log first and then applied to a small window state: style
 * word, colour key, pointer and release count. The style word governs the key: the layered bit
 * must be set through SetWindowLongA or set_ex_style before SetLayeredWindowAttributes succeeds.
 * The handle is logged but not checked, so all handles share one state.
 */
#include "tests/fakes/fake_user32.h"

#include <utility>

namespace velumo::testing {

std::optional<ColorRef> FakeUser32::colour_key() const {
  // Clearing the layered bit only hides the key; it is in force again once the bit returns.
  if (!(ex_style_ & user32::kWsExLayered)) return std::nullopt;
  return key_;
}

std::int32_t FakeUser32::GetWindowLongA(WindowHandle window, int index) {
  calls_.push_back("GetWindowLongA(" + hex(window) + ", " + std::to_string(index) + ")");
  return index == user32::kGwlExStyle ? ex_style_ : 0;
}

std::int32_t FakeUser32::SetWindowLongA(WindowHandle window, int index, std::int32_t value) {
  calls_.push_back("SetWindowLongA(" + hex(window) + ", " + std::to_string(index) + ", " +
                   hex(static_cast<std::uint32_t>(value)) + ")");
  if (index != user32::kGwlExStyle) return 0;
  // Hands back the previous style word, as the real call does.
  return std::exchange(ex_style_, value);
}

bool FakeUser32::SetLayeredWindowAttributes(WindowHandle window, ColorRef key, std::uint8_t alpha,
                                            std::uint32_t flags) {
  calls_.push_back("SetLayeredWindowAttributes(" + hex(window) + ", " + hex(key) + ", " +
                   std::to_string(alpha) + ", " + std::to_string(flags) + ")");
  if (!(ex_style_ & user32::kWsExLayered)) return false;
  // A call without the colour key flag drops an earlier key.
  key_ = (flags & user32::kLwaColorKey) ? std::optional(key) : std::nullopt;
  return true;
}

bool FakeUser32::SetCursorPos(int x, int y) {
  calls_.push_back("SetCursorPos(" + std::to_string(x) + ", " + std::to_string(y) + ")");
  pointer_ = {x, y};
  return true;
}

void FakeUser32::mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy,
                             std::uint32_t data, std::uintptr_t extra_info) {
  calls_.push_back("mouse_event(" + std::to_string(flags) + ", " + std::to_string(dx) + ", " +
                   std::to_string(dy) + ", " + std::to_string(data) + ", " +
                   std::to_string(extra_info) + ")");
  // Only the release counts, so a press and its release make one.
  if (flags & user32::kMouseEventLeftUp) ++releases_;
}

}  // namespace velumo::testing

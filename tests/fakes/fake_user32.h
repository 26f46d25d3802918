// The user32 calls, recorded in a call log (usually the fake host's, so that
// one log shows the order of both) and kept as a window keeps them: an
// extended-style word and a pointer position.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/user32.h"

namespace velumo::testing {

/// `value` as "0x..." in lower-case hex, as the call logs write numbers.
std::string hex(std::uint64_t value);

class FakeUser32 : public User32 {
 public:
  /// Records into `calls`, which must outlive the fake.
  explicit FakeUser32(std::vector<std::string>& calls) : calls_(calls) {}

  /// The extended-style word of the window.
  std::int32_t ex_style() const { return ex_style_; }
  /// Sets the extended-style word the window starts with.
  void set_ex_style(std::int32_t style) { ex_style_ = style; }
  /// The colour key in force (kLwaColorKey set on a layered window), if any.
  std::optional<ColorRef> colour_key() const;
  /// Where the pointer stands.
  std::pair<int, int> pointer() const { return pointer_; }
  /// Left-button releases sent so far.
  int releases() const { return releases_; }

  // ^User32
  std::int32_t GetWindowLongA(WindowHandle window, int index) override;
  std::int32_t SetWindowLongA(WindowHandle window, int index, std::int32_t value) override;
  bool SetLayeredWindowAttributes(WindowHandle window, ColorRef key, std::uint8_t alpha,
                                  std::uint32_t flags) override;
  bool SetCursorPos(int x, int y) override;
  void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                   std::uintptr_t extra_info) override;

 private:
  std::vector<std::string>& calls_;
  std::int32_t ex_style_ = 0;
  std::optional<ColorRef> key_;
  std::pair<int, int> pointer_{0, 0};
  int releases_ = 0;
};

}  // namespace velumo::testing

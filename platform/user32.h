// The five functions of Windows' user32 that the widget window calls
// directly: three turn its background colour into a colour key, two nudge
// the pointer. On Windows they are the real functions; another platform's
// adapter does there what they mean for Velumo's one window, and no more.
//
// The calls keep their Windows arguments and results. Nobody is required to
// check the results; only GetWindowLongA's is used.
#pragma once

#include <cstdint>

#include "platform/widget_host.h"

namespace velumo {

/// The Windows constants the calls are made with. Named apart from Windows'
/// own macros, which would otherwise replace them wherever both are seen.
namespace user32 {
inline constexpr int kGwlExStyle = -20;                ///< GWL_EXSTYLE: the extended style.
inline constexpr std::int32_t kWsExLayered = 0x80000;  ///< WS_EX_LAYERED: a layered window.
inline constexpr std::uint32_t kLwaColorKey = 1;       ///< LWA_COLORKEY: use the key colour.
inline constexpr std::uint32_t kMouseEventLeftUp = 4;  ///< MOUSEEVENTF_LEFTUP: left button up.
}  // namespace user32

class User32 {
 public:
  virtual ~User32() = default;

  /// GetWindowLongA: the window's long value at `index` (kGwlExStyle: the extended style).
  virtual std::int32_t GetWindowLongA(WindowHandle window, int index) = 0;
  /// SetWindowLongA: sets the long value at `index`; returns the previous value.
  virtual std::int32_t SetWindowLongA(WindowHandle window, int index, std::int32_t value) = 0;
  /// SetLayeredWindowAttributes: with kLwaColorKey, pixels of `key` are not drawn and let input
  /// through.
  virtual bool SetLayeredWindowAttributes(WindowHandle window, ColorRef key, std::uint8_t alpha,
                                          std::uint32_t flags) = 0;
  /// SetCursorPos: puts the pointer at screen pixel (x, y).
  virtual bool SetCursorPos(int x, int y) = 0;
  /// mouse_event: with kMouseEventLeftUp, a left-button release where the pointer stands.
  virtual void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy,
                           std::uint32_t data, std::uintptr_t extra_info) = 0;
};

}  // namespace velumo

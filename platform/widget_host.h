// The window host: the one top-level window with its child views, timers,
// pictures, the event pump, the program directory and the pointer.
//
// All operations are called on the user-interface thread. The user32 calls
// that the widget window makes directly are a port of their own
// (platform/user32.h).
//
// Failures: an operation that fails throws velumo::Error (platform/error.h).
// Handlers that the host calls (the load step, timer ticks) may throw; the
// host catches the error at its event boundary, reports it and keeps running.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/error.h"
#include "platform/text.h"
#include "platform/web_view.h"

namespace velumo {

/// A colour reference, laid out 0x00BBGGRR.
using ColorRef = std::uint32_t;

/// The colour reference of red `r`, green `g`, blue `b`.
constexpr ColorRef rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return ColorRef{r} | ColorRef{g} << 8 | ColorRef{b} << 16;
}

/// The native handle of the top-level window, as the user32 calls take it.
using WindowHandle = std::uintptr_t;

/// A rectangle in pixels.
struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// A decoded picture. Whoever holds it owns it; the picture view takes it.
class Picture {
 public:
  virtual ~Picture() = default;
  /// Width in pixels.
  virtual int width() const = 0;
  /// Height in pixels.
  virtual int height() const = 0;
};

/// Takes `picture` as the host's own picture type T (null stays null).
/// Throws velumo::Error for a picture that another host decoded.
template <typename T>
std::unique_ptr<T> own_picture(std::unique_ptr<Picture> picture);

/// Names a child view that the host made.
enum class ViewId : int {};
/// Names a timer that the host made.
enum class TimerId : int {};

class WidgetHost {
 public:
  virtual ~WidgetHost() = default;

  // Building the window. Called once each, before run(); child views are
  // added in their tab order.

  /// Creates the top-level window, its client area at `client` on the screen.
  virtual void create_window(TextView caption, PixelRect client) = 0;
  /// Adds the picture view at (left, top), sized to `picture`, beneath every child view.
  virtual ViewId add_picture_view(int left, int top, std::unique_ptr<Picture> picture) = 0;
  /// Adds a single-line text field holding `text`; a field not `shown` still keeps its text.
  virtual ViewId add_text_field(PixelRect rect, bool shown, TextView text) = 0;
  /// Adds a web view with no page; one not `shown` stays off the window, yet loads and plays its
  /// page.
  virtual WebView& add_web_view(PixelRect rect, bool shown) = 0;
  /// Starts a timer that calls `on_tick` on the UI thread about every `interval` until switched
  /// off.
  virtual TimerId add_timer(std::chrono::milliseconds interval, std::function<void()> on_tick) = 0;

  /// Runs `load`, shows the window and handles events until it is closed; returns the exit status.
  virtual int run(std::function<void()> load) = 0;

  // The services the window's handlers use.

  /// Fills the client area with `colour`.
  virtual void set_background_colour(ColorRef colour) = 0;
  /// The native handle of the top-level window, as the user32 calls take it.
  virtual WindowHandle window_handle() = 0;
  /// Switches `timer` off: it ticks no more. Switching off a timer that is off does nothing.
  virtual void stop_timer(TimerId timer) = 0;
  /// Handles every event pending now (ticks, input, the web views' work), then returns; sleeps
  /// first if none is pending.
  virtual void process_pending_events() = 0;
  /// Replaces the whole text of text field `field`.
  virtual void set_text(ViewId field, TextView text) = 0;
  /// The whole text last written to text field `field`.
  virtual Text text(ViewId field) = 0;
  /// Decodes the JPEG file at `path`; throws for a missing or unreadable file.
  virtual std::unique_ptr<Picture> load_picture(TextView path) = 0;
  /// Decodes JPEG bytes held in memory; `name` names them in an error.
  virtual std::unique_ptr<Picture> decode_picture(std::span<const std::byte> jpeg,
                                                  TextView name) = 0;
  /// Makes picture view `view` show `picture` at once, at the picture's own size.
  virtual void set_picture(ViewId view, std::unique_ptr<Picture> picture) = 0;
  /// The directory that holds the executable, with no trailing separator.
  virtual Text program_directory() = 0;
};

template <typename T>
std::unique_ptr<T> own_picture(std::unique_ptr<Picture> picture) {
  if (picture && !dynamic_cast<T*>(picture.get())) {
    throw Error("showing a picture", "it was not decoded by this host");
  }
  return std::unique_ptr<T>(static_cast<T*>(picture.release()));
}

}  // namespace velumo

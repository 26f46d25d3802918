// The widget window's layout: every view with its role, place, size, tab
// order and first state, and the two timers. Places are kept in twips, as designed;
// the host works in pixels.
#pragma once

#include <array>
#include <chrono>

#include "platform/text.h"
#include "platform/widget_host.h"

namespace velumo {

/// Twips per pixel at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;

/// Pixels of a length in twips.
constexpr int pixels(int twips) { return twips / kTwipsPerPixel; }

/// What a view is for; each role is one view of the window.
enum class ViewRole {
  back,    ///< the picture view with the backdrop
  web,     ///< the web view with the weather page
  txt,     ///< the text field that keeps the page's markup
  player,  ///< the hidden web view that plays the radio
};

struct ViewLayout {
  ViewRole role;
  int left, top, width, height;  ///< twips, relative to the client area
  int tab_order;                 ///< -1: takes no focus
  bool shown;
  TextView text;  ///< a text field's first text

  /// The view's place in pixels.
  constexpr PixelRect rect() const {
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
  }
};

struct WindowLayout {
  TextView caption;
  int left, top, width, height;  ///< twips: the client area on the screen

  constexpr PixelRect rect() const {
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
  }
};

/// What a timer's tick does.
enum class TimerRole {
  refresh,  ///< Timer1: waits for the weather page, nudges the pointer, updates the scene
  stop,     ///< Timer2: ends refreshing
};

struct TimerLayout {
  TimerRole role;
  std::chrono::milliseconds interval;
};

// clang-format off
inline constexpr WindowLayout kForm1Layout{"Velumo", 1470, 1455, 12480, 10365};  // 98, 97, 832 x 691 px

/// The views, beneath to above; the picture view sizes itself to its picture.
inline constexpr std::array<ViewLayout, 4> kForm1Views{{
    // role              left  top   width  height tab  shown  text
    {ViewRole::back,       0,  120, 28800, 16200, -1, true,  ""},       // 0, 8, 1920 x 1080 px
    {ViewRole::web,     2640, 2400,  2415,  1935,  0, true,  ""},       // 176, 160, 161 x 129 px
    {ViewRole::txt,     3840, 1200,  1215,   495,  1, false, "Text1"},  // 256, 80, 81 x 33 px; keeps the markup, not shown
    {ViewRole::player,  3960, 4080,  4575,  2295,  2, false, ""},       // 264, 272, 305 x 153 px
}};

/// Both run from the window's load.
inline constexpr std::array<TimerLayout, 2> kForm1Timers{{
    {TimerRole::refresh, std::chrono::milliseconds(2000)},   // Timer1
    {TimerRole::stop,    std::chrono::milliseconds(60000)},  // Timer2
}};
// clang-format on

/// Whether the views that take focus come in their tab order: the host gives
/// focus in the order views are added.
constexpr bool in_tab_order(const std::array<ViewLayout, 4>& views) {
  int last = -1;
  for (const ViewLayout& view : views) {
    if (view.tab_order < 0) continue;
    if (view.tab_order <= last) return false;
    last = view.tab_order;
  }
  return true;
}
static_assert(in_tab_order(kForm1Views), "views are added in their tab order");

/// Where the weather page and the radio page are.
struct PageAddresses {
  Text weather;
  Text radio;  ///< empty: the radio is off, and no radio page is loaded
};

/// Path and query of the weather widget page on its host.
inline constexpr TextView kWeatherPagePath = "/index.php?c=code&id=31&icon=1&num=3";
/// Velumo's own weather page, which it makes itself: what the weather view
/// shows when no weather host or page is set anywhere.
inline constexpr TextView kOwnWeatherPage = "velumo://weather/";
/// Path of the radio page on its host.
inline constexpr TextView kRadioPagePath = "/";

/// "http://" + host + path for both pages; a host is "name" or "name:port".
PageAddresses page_addresses(TextView weather_host, TextView radio_host);

}  // namespace velumo

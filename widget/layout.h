// The widget window's layout: every view with its place, size, tab order and
// first state, and the two timers. Places are kept in twips, as designed;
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

enum class ViewKind { picture, web, text };

struct ViewLayout {
  TextView name;
  ViewKind kind;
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

struct TimerLayout {
  TextView name;
  std::chrono::milliseconds interval;
};

// clang-format off
inline constexpr WindowLayout kForm1Layout{"Velumo", 1470, 1455, 12480, 10365};  // 98, 97, 832 x 691 px

/// The views, beneath to above; the picture view sizes itself to its picture.
inline constexpr std::array<ViewLayout, 4> kForm1Views{{
    // name      kind               left  top   width  height tab  shown  text
    {"back",   ViewKind::picture,    0,  120, 28800, 16200, -1, true,  ""},       // 0, 8, 1920 x 1080 px
    {"web",    ViewKind::web,     2640, 2400,  2415,  1935,  0, true,  ""},       // 176, 160, 161 x 129 px
    {"txt",    ViewKind::text,    3840, 1200,  1215,   495,  1, true,  "Text1"},  // 256, 80, 81 x 33 px
    {"player", ViewKind::web,     3960, 4080,  4575,  2295,  2, false, ""},       // 264, 272, 305 x 153 px
}};

/// Both run from the window's load.
inline constexpr std::array<TimerLayout, 2> kForm1Timers{{
    {"Timer1", std::chrono::milliseconds(2000)},   // the refresh tick
    {"Timer2", std::chrono::milliseconds(60000)},  // the stop tick
}};
// clang-format on

/// Where the weather page and the radio page are, given their hosts.
struct PageAddresses {
  Text weather;
  Text radio;
};

/// Path and query of the weather widget page on its host.
inline constexpr TextView kWeatherPagePath = "/index.php?c=code&id=31&icon=1&num=3";
/// Path of the radio page on its host.
inline constexpr TextView kRadioPagePath = "/";

/// "http://" + host + path for both pages; a host is "name" or "name:port".
PageAddresses page_addresses(TextView weather_host, TextView radio_host);

}  // namespace velumo

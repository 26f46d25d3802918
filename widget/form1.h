// The widget window: builds its views from the layout, runs the load step,
// and drives the scene update from its two timers.
//
// It handles: the load step (pages, background colour, colour key); the
// refresh tick, which waits for the weather page, nudges the pointer and
// runs the scene update; the stop tick, which ends refreshing; the radio
// watch, which loads a radio page that has gone silent again (the weather
// page, once loaded, is never loaded again).
// It does not handle: failures. They pass up to the host, which reports them
// at its event boundary; the next tick runs as usual.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "platform/user32.h"
#include "platform/widget_host.h"
#include "widget/layout.h"
#include "widget/own_page.h"
#include "radio/radio_watch.h"

namespace velumo {

/// Turns the window's background colour into a colour key: fills the client
/// area with `key`, adds the layered style and sets `key` as the colour key,
/// reading the window handle afresh for each user32 call.
void set_colour_key(WidgetHost& host, User32& user32, ColorRef key);

class Form1 {
 public:
  /// Where the pointer is put before each scene update, in screen pixels.
  static constexpr int kNudgeX = 500;
  static constexpr int kNudgeY = 500;
  /// The key colour, pure blue: the window's background and its transparency key.
  static constexpr ColorRef kKeyColour = rgb(0, 0, 255);

  /// Creates the window and its views on `host`, which `user32` calls are
  /// made on; `default_backdrop` is the JPEG that `back` shows until the
  /// first scene update. `weather`, when given, is Velumo's own weather
  /// page: the load step has it serve its page into `web` first.
  Form1(WidgetHost& host, User32& user32, PageAddresses addresses,
        std::span<const std::byte> default_backdrop, OwnPage* weather = nullptr);
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  /// Shows the window and handles its events until it is closed; returns the exit status.
  int run();

  /// The load step: serves Velumo's own weather page when it has one,
  /// navigates both pages, turns the background colour into
  /// the colour key, then starts the timers and the radio watch.
  void load();
  /// Timer1: waits until the weather page is not busy, nudges the pointer
  /// and runs the scene update. A tick that falls due while an earlier one
  /// waits is skipped.
  void refresh_tick();
  /// Timer2: switches Timer1 off.
  void stop_tick();
  /// The scene update on this window's views. A failure passes up to the
  /// host, once: the same failure again on later ticks (a broken picture
  /// that stays broken) is not said again until a tick succeeds or fails
  /// otherwise.
  void play();
  /// The radio's view, or null with the radio off.
  WebView* player() { return player_; }

 private:
  WidgetHost& host_;
  User32& user32_;
  PageAddresses addresses_;
  OwnPage* own_weather_ = nullptr;
  ViewId back_{};
  WebView* web_ = nullptr;
  ViewId txt_{};
  WebView* player_ = nullptr;
  TimerId timer1_{};
  TimerId timer2_{};
  std::optional<RadioWatch> radio_watch_;
  bool refreshing_ = false;  // a refresh tick is between its start and its end
  std::string last_failure_;  // what the last scene update's failure said, if it failed
};

}  // namespace velumo

// The radio watch: a radio page that has played and then stays silent is
// loaded again, less and less often while the station stays away.
//
// The rule lives here; the web view only tells what its page's sound does now
// (WebView::sound: plays, silent, paused) and carries out the reload (WebView::reload),
// which it leaves alone while a load of the page is already due (a failed
// load's retry, the reload after the engine's process ended): one load at a
// time. A load still under way when a reload falls due is replaced: a page
// whose media wait for data may stay loading for good.
//
// - Silence for kFirstWait after having played starts an outage: one line
//   says so and the page is loaded again; while it stays silent it is loaded
//   again after 20 s, 40 s, ... and then every kLongestWait.
// - When it plays again, one line says how long it was silent.
// - A page that has not played kFirstSoundWithin after the watch started is
//   left alone, with one line saying that it plays no sound; should it play
//   later, it is watched from then on.
// - Pause and play belong to the listener: a page whose media the listener
//   paused (its own controls, the desktop's media controls) is left alone,
//   with one line, until they play it again, with one more line. An outage
//   is silence while the page wants to play; a pause ends one, and the
//   silence after the listener plays again is counted from then.
// - A view that cannot tell whether its page plays is not watched.
//
// Time is counted in the watch's own looks, every kLookEvery: a UI thread
// that is held up stretches the waits rather than bunching the reloads.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/text.h"
#include "platform/web_view.h"
#include "platform/widget_host.h"

namespace velumo {

class RadioWatch {
 public:
  using Seconds = std::chrono::seconds;
  /// Receives each line the watch says, without its line end.
  using Say = std::function<void(const std::string&)>;

  /// How often the watch looks at the page.
  static constexpr Seconds kLookEvery{2};
  /// Silence after having played before the page is first loaded again.
  static constexpr Seconds kFirstWait{10};
  /// The longest wait between two loads while the radio stays silent.
  static constexpr Seconds kLongestWait{300};
  /// How long after the start a page may take to play at all.
  static constexpr Seconds kFirstSoundWithin{20};

  /// Watches `player`, whose page is at `url`, on `host`'s timers; what it
  /// says goes to `say`, or by default where failures are told (report()).
  RadioWatch(WidgetHost& host, WebView& player, Text url, Say say = {});

  /// Starts looking every kLookEvery.
  void start();
  /// One look: asks the page whether it plays and applies the rule.
  void look();

  /// How long the watch waits, after `reloads` loads in this outage, before
  /// loading the page again: 10 s, 20 s, 40 s, ... kLongestWait at the most.
  static Seconds wait_after(int reloads);

 private:
  void heard();
  void silent();
  void paused();
  void played_again();
  void say(const std::string& line) const;  // a whole line, without "velumo: "

  WidgetHost& host_;
  WebView& player_;
  Text url_;
  Say say_;
  Seconds now_{0};                       // time as the looks count it
  bool has_played_ = false;              // the page has played since the start
  bool said_no_sound_ = false;           // the page was said to play no sound
  bool paused_ = false;                  // the listener paused it, said so
  std::optional<Seconds> silent_since_;  // since when a page that played is silent
  bool in_outage_ = false;               // silent for kFirstWait or longer, said so
  int reloads_ = 0;                      // loads of the page in this outage
  Seconds next_reload_{0};               // when the outage's next load falls due
};

}  // namespace velumo

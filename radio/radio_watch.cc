#include "radio/radio_watch.h"

#include <algorithm>
#include <utility>

#include "platform/rules/report.h"

namespace velumo {
namespace {

std::string seconds(RadioWatch::Seconds span) { return std::to_string(span.count()) + " s"; }

}  // namespace

RadioWatch::RadioWatch(WidgetHost& host, WebView& player, Text url, Say say)
    : host_(host), player_(player), url_(std::move(url)), say_(std::move(say)) {}

void RadioWatch::start() {
  host_.add_timer(kLookEvery, [this] { look(); });
}

RadioWatch::Seconds RadioWatch::wait_after(int reloads) {
  Seconds wait = kFirstWait;
  for (int i = 0; i < reloads && wait < kLongestWait; ++i) wait *= 2;
  return std::min(wait, kLongestWait);
}

void RadioWatch::look() {
  now_ += kLookEvery;
  const std::optional<PageSound> sound = player_.sound();
  if (!sound) return;  // this view cannot tell: nothing to judge
  switch (*sound) {
    case PageSound::plays:
      played_again();
      heard();
      break;
    case PageSound::silent:
      played_again();
      silent();
      break;
    case PageSound::paused:
      paused();
      break;
  }
}

void RadioWatch::paused() {
  if (!paused_) say("paused by the listener; it stays paused until they play it again");
  paused_ = true;
  has_played_ = true;  // only media that played count as paused
  silent_since_.reset();
  in_outage_ = false;
  reloads_ = 0;
}

void RadioWatch::played_again() {
  if (!paused_) return;
  paused_ = false;
  say("played again by the listener");
}

void RadioWatch::heard() {
  if (in_outage_) say("it plays again after " + seconds(now_ - *silent_since_) + " of silence");
  has_played_ = true;
  silent_since_.reset();
  in_outage_ = false;
  reloads_ = 0;
}

void RadioWatch::silent() {
  if (!has_played_) {
    if (!said_no_sound_ && now_ >= kFirstSoundWithin) {
      said_no_sound_ = true;
      say("the page plays no sound; it is left as it is");
    }
    return;
  }
  if (!silent_since_) silent_since_ = now_;
  if (!in_outage_ && now_ - *silent_since_ >= kFirstWait) {
    in_outage_ = true;
    next_reload_ = now_;
    say("it has been silent for " + seconds(kFirstWait) + "; loading its page again, then after " +
        seconds(wait_after(1)) + ", " + seconds(wait_after(2)) + ", ... up to every " +
        std::to_string(kLongestWait.count() / 60) + " min until it plays");
  }
  if (!in_outage_ || now_ < next_reload_) return;
  player_.reload(url_);
  next_reload_ = now_ + wait_after(++reloads_);
}

void RadioWatch::say(const std::string& what) const {
  const std::string line = "playing the radio " + url_ + ": " + what;
  if (say_) {
    say_("velumo: " + line);
    return;
  }
  report(line);
}

}  // namespace velumo

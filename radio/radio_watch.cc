#include "radio/radio_watch.h"

#include <algorithm>
#include <utility>

#include "platform/rules/report.h"
#include "platform/rules/translate.h"

namespace velumo {
namespace {

// TRANSLATORS: a span of time in seconds, as in "10 s".
std::string seconds(RadioWatch::Seconds span) {
  return fill(tr("{0} s"), {std::to_string(span.count())});
}

// TRANSLATORS: a span of time in minutes, as in "5 min".
std::string minutes(RadioWatch::Seconds span) {
  return fill(tr("{0} min"), {std::to_string(span.count() / 60)});
}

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
  if (!paused_) {
    // TRANSLATORS: {0} is the radio page's address.
    say(fill(tr("playing the radio {0}: paused by the listener; it stays paused until they play "
                "it again"),
             {url_}));
  }
  paused_ = true;
  has_played_ = true;  // only media that played count as paused
  silent_since_.reset();
  in_outage_ = false;
  reloads_ = 0;
}

void RadioWatch::played_again() {
  if (!paused_) return;
  paused_ = false;
  say(fill(tr("playing the radio {0}: played again by the listener"), {url_}));
}

void RadioWatch::heard() {
  if (in_outage_) {
    // TRANSLATORS: {1} is how long the radio was silent, as in "40 s".
    say(fill(tr("playing the radio {0}: it plays again after {1} of silence"),
             {url_, seconds(now_ - *silent_since_)}));
  }
  has_played_ = true;
  silent_since_.reset();
  in_outage_ = false;
  reloads_ = 0;
}

void RadioWatch::silent() {
  if (!has_played_) {
    if (!said_no_sound_ && now_ >= kFirstSoundWithin) {
      said_no_sound_ = true;
      say(fill(tr("playing the radio {0}: the page plays no sound; it is left as it is"), {url_}));
    }
    return;
  }
  if (!silent_since_) silent_since_ = now_;
  if (!in_outage_ && now_ - *silent_since_ >= kFirstWait) {
    in_outage_ = true;
    next_reload_ = now_;
    // TRANSLATORS: {1} to {4} are spans of time, as in "10 s" and "5 min".
    say(fill(tr("playing the radio {0}: it has been silent for {1}; loading its page again, then "
                "after {2}, {3}, ... up to every {4} until it plays"),
             {url_, seconds(kFirstWait), seconds(wait_after(1)), seconds(wait_after(2)),
              minutes(kLongestWait)}));
  }
  if (!in_outage_ || now_ < next_reload_) return;
  player_.reload(url_);
  next_reload_ = now_ + wait_after(++reloads_);
}

void RadioWatch::say(const std::string& line) const {
  if (say_) {
    say_("velumo: " + line);
    return;
  }
  report(line);
}

}  // namespace velumo

#include "widget/form1.h"

#include "platform/error.h"
#include "platform/rules/translate.h"
#include "scene/scene_update.h"

namespace velumo {

PageAddresses page_addresses(TextView weather_host, TextView radio_host) {
  return {"http://" + Text(weather_host) + Text(kWeatherPagePath),
          "http://" + Text(radio_host) + Text(kRadioPagePath)};
}

void set_colour_key(WidgetHost& host, User32& user32, ColorRef key) {
  host.set_background_colour(key);
  const std::int32_t style = user32.GetWindowLongA(host.window_handle(), user32::kGwlExStyle);
  user32.SetWindowLongA(host.window_handle(), user32::kGwlExStyle, style | user32::kWsExLayered);
  user32.SetLayeredWindowAttributes(host.window_handle(), key, 0, user32::kLwaColorKey);
}

Form1::Form1(WidgetHost& host, User32& user32, PageAddresses addresses,
             std::span<const std::byte> default_backdrop, OwnPage* weather)
    : host_(host), user32_(user32), addresses_(std::move(addresses)), own_weather_(weather) {
  host_.create_window(kForm1Layout.caption, kForm1Layout.rect());
  for (const ViewLayout& view : kForm1Views) {
    switch (view.role) {
      case ViewRole::back:
        back_ = host_.add_picture_view(
            view.rect().left, view.rect().top,
            host_.decode_picture(default_backdrop, tr("the default backdrop")));
        break;
      case ViewRole::txt:
        txt_ = host_.add_text_field(view.rect(), view.shown, view.text);
        break;
      case ViewRole::web:
        web_ = &host_.add_web_view(view.rect(), view.shown);
        break;
      case ViewRole::player:
        if (addresses_.radio.empty()) break;  // the radio is off: no view, no page
        player_ = &host_.add_web_view(view.rect(), view.shown);
        radio_watch_.emplace(host_, *player_, addresses_.radio);
        break;
    }
  }
}

int Form1::run() {
  return host_.run([this] { load(); });
}

void Form1::load() {
  if (own_weather_) own_weather_->attach(*web_);
  web_->navigate(addresses_.weather);
  set_colour_key(host_, user32_, kKeyColour);
  if (player_) player_->navigate(addresses_.radio);

  for (const TimerLayout& timer : kForm1Timers) {
    switch (timer.role) {
      case TimerRole::refresh:
        timer1_ = host_.add_timer(timer.interval, [this] { refresh_tick(); });
        break;
      case TimerRole::stop:
        timer2_ = host_.add_timer(timer.interval, [this] { stop_tick(); });
        break;
    }
  }
  if (radio_watch_) radio_watch_->start();
}

void Form1::refresh_tick() {
  if (refreshing_) return;
  refreshing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{refreshing_};

  while (web_->busy()) host_.process_pending_events();
  // The pointer goes to the same point every time and the left button is
  // released there: a press that a page or the user left held (a drag begun
  // over the widget) ends before the page is read, and whatever lies at that
  // point sees a finished click.
  user32_.SetCursorPos(kNudgeX, kNudgeY);
  user32_.mouse_event(user32::kMouseEventLeftUp, 0, 0, 0, 0);
  play();
}

void Form1::stop_tick() { host_.stop_timer(timer1_); }

void Form1::play() {
  try {
    velumo::play(host_, {*web_, txt_, back_});
    last_failure_.clear();
  } catch (const Error& error) {
    if (error.what() == last_failure_) return;
    last_failure_ = error.what();
    throw;
  }
}

}  // namespace velumo

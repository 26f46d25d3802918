#include "widget/form1.h"

#include "scene/scene_update.h"

namespace velumo {

PageAddresses page_addresses(TextView weather_host, TextView radio_host) {
  return {"http://" + Text(weather_host) + Text(kWeatherPagePath),
          "http://" + Text(radio_host) + Text(kRadioPagePath)};
}

Form1::Form1(WidgetHost& host, PageAddresses addresses, std::span<const std::byte> default_backdrop)
    : host_(host), addresses_(std::move(addresses)) {
  host_.create_window(kForm1Layout.caption, kForm1Layout.rect());
  for (const ViewLayout& view : kForm1Views) {
    switch (view.kind) {
      case ViewKind::picture:
        back_ =
            host_.add_picture_view(view.rect().left, view.rect().top,
                                   host_.decode_picture(default_backdrop, "the default backdrop"));
        break;
      case ViewKind::text:
        txt_ = host_.add_text_field(view.rect(), view.shown, view.text);
        break;
      case ViewKind::web:
        (view.name == "web" ? web_ : player_) = &host_.add_web_view(view.rect(), view.shown);
        break;
    }
  }
}

int Form1::run() {
  return host_.run([this] { load(); });
}

void Form1::load() {
  web_->navigate(addresses_.weather);
  host_.set_background_colour(kKeyColour);
  const std::int32_t style = host_.GetWindowLongA(host_.window_handle(), GWL_EXSTYLE);
  host_.SetWindowLongA(host_.window_handle(), GWL_EXSTYLE, style | WS_EX_LAYERED);
  host_.SetLayeredWindowAttributes(host_.window_handle(), kKeyColour, 0, LWA_COLORKEY);
  player_->navigate(addresses_.radio);

  timer1_ = host_.add_timer(kForm1Timers[0].interval, [this] { refresh_tick(); });
  timer2_ = host_.add_timer(kForm1Timers[1].interval, [this] { stop_tick(); });
}

void Form1::refresh_tick() {
  if (refreshing_) return;
  refreshing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{refreshing_};

  while (web_->busy()) host_.process_pending_events();
  host_.SetCursorPos(kNudgeX, kNudgeY);
  host_.mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  play();
}

void Form1::stop_tick() { host_.stop_timer(timer1_); }

void Form1::play() { velumo::play(host_, {*web_, txt_, back_}); }

}  // namespace velumo

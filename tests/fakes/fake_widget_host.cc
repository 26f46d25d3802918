/*
 * Calls are logged as text, while pictures, texts, web views and timers are kept in containers
 * that later calls look up by id. Nothing runs by itself: run() calls the load handler and
 * returns, and ticks happen only inside advance(), which process_pending_events() calls too. Load
 * handlers and ticks both go through call_handler(), so an Error from either lands in errors() and
 * the test goes on.
 */
#include "tests/fakes/fake_widget_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/error.h"

namespace velumo::testing {

// The buffer holds "0x", up to 16 digits and the closing null.
std::string hex(std::uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
  return buffer;
}

namespace {

std::string id(ViewId view) { return "view" + std::to_string(static_cast<int>(view)); }

}  // namespace

FakeWidgetHost::FakeWidgetHost() = default;

void FakeWidgetHost::add_file(const std::string& path, int width, int height) {
  files_[path] = {width, height};
}

// Only Error is caught; another exception passes through to the test.
void FakeWidgetHost::call_handler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const Error& error) {
    errors_.push_back(error.what());
  }
}

// Fires the earliest due timer again and again until none is due by the target. With a 100 ms
// timer set at 0, advance(250ms) ticks at 100 and 200, leaves the clock at 250 and the next tick
// due at 300.
void FakeWidgetHost::advance(Clock span) {
  const Clock target = now_ + span;
  for (;;) {
    Timer* next = nullptr;
    for (Timer& timer : timers_) {
      // The strict comparison lets the timer added first win when two are due together.
      if (timer.running && timer.due <= target && (!next || timer.due < next->due)) next = &timer;
    }
    if (!next) break;
    // A tick that pumps events may have moved the clock past this due time already, and the clock
    // must not go back.
    now_ = std::max(now_, next->due);
    // Set before the tick runs, so that a nested advance() does not fire the same tick again.
    next->due += next->interval;
    call_handler(next->on_tick);
  }
  // Nested calls may have gone beyond the target; their time is kept.
  now_ = std::max(now_, target);
}

void FakeWidgetHost::process_pending_events() {
  calls.push_back("process_pending_events()");
  if (on_pending_events) on_pending_events();
  advance(kEventQuantum);
}

std::string FakeWidgetHost::picture_source(ViewId view) const {
  auto found = pictures_.find(view);
  if (found == pictures_.end() || !found->second) return "";
  // The cast holds because load_picture() and decode_picture() make FakePictures; a test must not
  // hand in another kind.
  return static_cast<const FakePicture&>(*found->second).source();
}

bool FakeWidgetHost::timer_running(TimerId timer) const {
  return timers_.at(static_cast<std::size_t>(timer)).running;
}

void FakeWidgetHost::create_window(TextView caption, PixelRect client) {
  calls.push_back("create_window(" + std::string(caption) + ", " + std::to_string(client.left) +
                  ", " + std::to_string(client.top) + ", " + std::to_string(client.width) + ", " +
                  std::to_string(client.height) + ")");
}

// Picture views and text fields draw their ids from one counter that starts at 1, so an id names
// one or the other.
ViewId FakeWidgetHost::add_picture_view(int left, int top, std::unique_ptr<Picture> picture) {
  ViewId view = next_view();
  calls.push_back("add_picture_view(" + std::to_string(left) + ", " + std::to_string(top) +
                  ") -> " + id(view));
  pictures_[view] = std::move(picture);
  return view;
}

ViewId FakeWidgetHost::add_text_field(PixelRect rect, bool shown, TextView text) {
  ViewId view = next_view();
  calls.push_back("add_text_field(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) +
                  ", " + std::to_string(rect.width) + ", " + std::to_string(rect.height) + ", " +
                  (shown ? "shown" : "hidden") + ", " + std::string(text) + ") -> " + id(view));
  texts_[view] = Text(text);
  return view;
}

WebView& FakeWidgetHost::add_web_view(PixelRect rect, bool shown) {
  std::string name = "web_view[" + std::to_string(web_views_.size()) + "]";
  calls.push_back("add_web_view(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) +
                  ", " + std::to_string(rect.width) + ", " + std::to_string(rect.height) + ", " +
                  (shown ? "shown" : "hidden") + ") -> " + name);
  // Held by pointer, so the returned reference stays good as more views are added. The view logs
  // into the host's own list, which keeps the order across both.
  web_views_.push_back(std::make_unique<FakeWebView>(name, &calls));
  return *web_views_.back();
}

TimerId FakeWidgetHost::add_timer(std::chrono::milliseconds interval,
                                  std::function<void()> on_tick) {
  // The id is the timer's index. Timers are stopped but not removed, so ids stay valid.
  TimerId timer{static_cast<int>(timers_.size())};
  calls.push_back("add_timer(" + std::to_string(interval.count()) + ") -> timer" +
                  std::to_string(static_cast<int>(timer)));
  timers_.push_back(Timer{interval, now_ + interval, true, std::move(on_tick)});
  return timer;
}

int FakeWidgetHost::run(std::function<void()> load) {
  calls.push_back("run()");
  // There is no loop after the load; the test moves the time itself.
  call_handler(load);
  return 0;
}

void FakeWidgetHost::set_background_colour(ColorRef colour) {
  calls.push_back("set_background_colour(" + hex(colour) + ")");
}

WindowHandle FakeWidgetHost::window_handle() {
  calls.push_back("window_handle()");
  return kWindowHandle;
}

void FakeWidgetHost::stop_timer(TimerId timer) {
  calls.push_back("stop_timer(timer" + std::to_string(static_cast<int>(timer)) + ")");
  timers_.at(static_cast<std::size_t>(timer)).running = false;
}

void FakeWidgetHost::set_text(ViewId field, TextView text) {
  calls.push_back("set_text(" + id(field) + ", " + std::string(text) + ")");
  texts_.at(field) = Text(text);
}

Text FakeWidgetHost::text(ViewId field) {
  calls.push_back("text(" + id(field) + ")");
  return texts_.at(field);
}

std::unique_ptr<Picture> FakeWidgetHost::load_picture(TextView path) {
  calls.push_back("load_picture(" + std::string(path) + ")");
  auto found = files_.find(std::string(path));
  // Logged before this, so a failed load is still seen in the calls.
  if (found == files_.end()) throw system_error("loading picture " + std::string(path), ENOENT);
  auto [width, height] = found->second;
  return std::make_unique<FakePicture>(std::string(path), width, height);
}

std::unique_ptr<Picture> FakeWidgetHost::decode_picture(std::span<const std::byte> jpeg,
                                                        TextView name) {
  calls.push_back("decode_picture(" + std::string(name) + ", " + std::to_string(jpeg.size()) +
                  " bytes)");
  if (jpeg.empty()) throw Error("decoding picture " + std::string(name), "no data");
  // The bytes are not decoded: whatever they hold, the picture is 1920 by 1080.
  return std::make_unique<FakePicture>(std::string(name), 1920, 1080);
}

void FakeWidgetHost::set_picture(ViewId view, std::unique_ptr<Picture> picture) {
  // Read before the picture is moved away below. A null picture is logged with an empty source and
  // leaves the view blank.
  std::string source = picture ? static_cast<const FakePicture&>(*picture).source() : "";
  calls.push_back("set_picture(" + id(view) + ", " + source + ")");
  pictures_.at(view) = std::move(picture);
}

Text FakeWidgetHost::program_directory() {
  calls.push_back("program_directory()");
  return Text(kProgramDirectory);
}

}  // namespace velumo::testing

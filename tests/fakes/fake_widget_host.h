// A window host that records what was asked of it and owns a fake clock.
//
// Time moves only through advance() and process_pending_events(); timers
// fire when the clock passes their due time, on the caller's stack, and may
// fire again from inside a tick that pumps events (as a nested message loop
// does). Errors that a handler throws are caught here, like a real host's
// event boundary, and kept in errors().
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/widget_host.h"
#include "tests/fakes/fake_user32.h"
#include "tests/fakes/fake_web_view.h"

namespace velumo::testing {

using namespace std::chrono_literals;

/// A picture that is just the file it came from and a size.
class FakePicture : public Picture {
 public:
  FakePicture(std::string source, int width, int height)
      : source_(std::move(source)), width_(width), height_(height) {}
  const std::string& source() const { return source_; }
  int width() const override { return width_; }
  int height() const override { return height_; }

 private:
  std::string source_;
  int width_;
  int height_;
};

class FakeWidgetHost : public WidgetHost {
 public:
  using Clock = std::chrono::milliseconds;

  /// Where the fake executable lies.
  static constexpr TextView kProgramDirectory = "/opt/velumo";
  /// How far one process_pending_events() moves the clock.
  static constexpr Clock kEventQuantum = 10ms;
  /// The handle create_window() hands out.
  static constexpr WindowHandle kWindowHandle = 0x1234;

  FakeWidgetHost();

  /// Puts a readable picture file at `path`; every other path fails to load.
  void add_file(const std::string& path, int width = 1920, int height = 1080);
  /// Takes the file at `path` away, so that loading it fails.
  void remove_file(const std::string& path) { files_.erase(path); }
  /// Moves the clock to now() + `span`, firing every timer that falls due.
  void advance(Clock span);
  /// Time since the host was made.
  Clock now() const { return now_; }
  /// Called at each process_pending_events(), before the clock moves.
  std::function<void()> on_pending_events;

  /// Every call, in order, web views' calls included.
  std::vector<std::string> calls;
  /// The messages of errors that handlers threw, in order.
  const std::vector<std::string>& errors() const { return errors_; }
  /// The source of the picture that `view` shows ("" when none).
  std::string picture_source(ViewId view) const;
  /// The web views, in the order they were added.
  FakeWebView& web_view(std::size_t index) { return *web_views_.at(index); }
  /// Whether the timer is on.
  bool timer_running(TimerId timer) const;

  // ^WidgetHost
  void create_window(TextView caption, PixelRect client) override;
  ViewId add_picture_view(int left, int top, std::unique_ptr<Picture> picture) override;
  ViewId add_text_field(PixelRect rect, bool shown, TextView text) override;
  WebView& add_web_view(PixelRect rect, bool shown) override;
  TimerId add_timer(std::chrono::milliseconds interval, std::function<void()> on_tick) override;
  int run(std::function<void()> load) override;
  void set_background_colour(ColorRef colour) override;
  WindowHandle window_handle() override;
  void stop_timer(TimerId timer) override;
  void process_pending_events() override;
  void set_text(ViewId field, TextView text) override;
  Text text(ViewId field) override;
  std::unique_ptr<Picture> load_picture(TextView path) override;
  std::unique_ptr<Picture> decode_picture(std::span<const std::byte> jpeg, TextView name) override;
  void set_picture(ViewId view, std::unique_ptr<Picture> picture) override;
  Text program_directory() override;

 private:
  struct Timer {
    Clock interval;
    Clock due;
    bool running = true;
    std::function<void()> on_tick;
  };

  ViewId next_view() { return ViewId{next_view_++}; }
  void call_handler(const std::function<void()>& handler);

  Clock now_{0};
  int next_view_ = 1;
  std::vector<std::string> errors_;
  std::map<std::string, std::pair<int, int>> files_;
  std::map<ViewId, std::unique_ptr<Picture>> pictures_;
  std::map<ViewId, Text> texts_;
  std::vector<std::unique_ptr<FakeWebView>> web_views_;
  std::deque<Timer> timers_;  // a deque, so a tick may add timers
};

}  // namespace velumo::testing

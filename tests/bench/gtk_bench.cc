// Benchmarks of the Linux adapters against the real engine and X server:
// the scene update over real pages, the shape update, and the CPU that a
// wait for a busy page costs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "assets/assets.h"
#include "demo/content.h"
#include "platform/gtk/gtk_widget_host.h"
#include "platform/gtk/x11_user32.h"
#include "scene/scene_update.h"
#include "tests/support/gui_support.h"
#include "tests/support/test_server.h"
#include "widget/form1.h"
#include "widget/layout.h"

namespace velumo {
namespace {

using namespace std::chrono_literals;
using gtk::GtkWidgetHost;
using gtk::X11User32;
using testing::pump_for;
using testing::pump_until;
using testing::TestServer;

// An XHTML document of `count` elements: its root is "html", so no element
// is named "HTML" and the walk goes through all of them.
std::string xhtml_page(int count) {
  std::string page =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html "
      "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>";
  for (int i = 4; i < count; ++i) page += "<i/>";
  return page + "</body></html>";
}

// The widget window's views on a real host, the weather view showing `page`.
struct Window {
  explicit Window(const testing::TestPage& page) {
    host.create_window(kForm1Layout.caption, kForm1Layout.rect());
    back = host.add_picture_view(0, 8, host.decode_picture(assets::default_backdrop(), "default"));
    web = &host.add_web_view(kForm1Views[1].rect(), true);
    txt = host.add_text_field(kForm1Views[2].rect(), true, "Text1");
    server.serve("/page", page);
    web->navigate(server.url("/page"));
    if (!pump_until([&] { return !web->busy(); }))
      std::fprintf(stderr, "bench: the page did not load\n");
    host.show();
    pump_for(500ms);
  }

  void colour_key() {
    set_colour_key(host, user32, Form1::kKeyColour);
    pump_for(300ms);
  }

  TestServer server;
  GtkWidgetHost host;
  X11User32 user32{host};
  ViewId back{}, txt{};
  WebView* web = nullptr;
};

void BM_PlayXhtml10000Elements(benchmark::State& state) {
  Window window({.content_type = "application/xhtml+xml", .body = xhtml_page(10'000)});
  if (window.web->element_count() != 10'000)
    state.SkipWithError("the page does not hold 10,000 elements");
  for (auto _ : state) play(window.host, {*window.web, window.txt, window.back});
}
BENCHMARK(BM_PlayXhtml10000Elements)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_PlayDemoWeatherPage(benchmark::State& state) {
  Window window({.body = demo::weather_page()});
  for (auto _ : state) play(window.host, {*window.web, window.txt, window.back});
  if (window.host.text(window.txt).find("\u6674") == std::string::npos)
    state.SkipWithError("no weather word read");
}
BENCHMARK(BM_PlayDemoWeatherPage)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The same when the weather has just changed: the matching picture is no
// longer shown, so it is read and checked again (decoded at an eighth of its
// size; the whole decode waits for the window's next draw).
void BM_PlayDemoWeatherPageAfterAChange(benchmark::State& state) {
  Window window({.body = demo::weather_page()});
  for (auto _ : state) {
    state.PauseTiming();
    window.host.set_picture(window.back,
                            window.host.decode_picture(assets::default_backdrop(), "default"));
    window.host.process_pending_events();  // lets the picture replaced go
    state.ResumeTiming();
    play(window.host, {*window.web, window.txt, window.back});
  }
}
BENCHMARK(BM_PlayDemoWeatherPageAfterAChange)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_ShapeUpdateNormalWindow(benchmark::State& state) {
  Window window({.body = demo::weather_page()});
  window.colour_key();
  std::size_t rects = 0;
  for (auto _ : state) rects = window.host.update_shape();
  state.counters["rects"] = static_cast<double>(rects);
}
BENCHMARK(BM_ShapeUpdateNormalWindow)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The weather view filled with a board of single device pixels, half of
// them the key colour: at a desktop scale the page is drawn that much finer.
void BM_ShapeUpdateCheckerboardPage(benchmark::State& state) {
  Window window(
      {.body = "<html><body style=\"margin:0\"><canvas id=c style=\"width:161px;height:129px\">"
               "</canvas><script>const r = devicePixelRatio, w = 161 * r, h = 129 * r;"
               "c.width = w; c.height = h; const g = c.getContext('2d'); g.fillStyle = '#fff';"
               "g.fillRect(0, 0, w, h); g.fillStyle = '#00f';"
               "for (let y = 0; y < h; y++) for (let x = y % 2; x < w; x += 2)"
               "  g.fillRect(x, y, 1, 1);</script></body></html>"});
  window.colour_key();
  std::size_t rects = 0;
  for (auto _ : state) rects = window.host.update_shape();
  state.counters["rects"] = static_cast<double>(rects);
}
BENCHMARK(BM_ShapeUpdateCheckerboardPage)->Unit(benchmark::kMillisecond)->MinTime(0.5);

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The refresh tick's wait, for 10 s on a page whose server never answers.
void BM_WaitForBusyPage10s(benchmark::State& state) {
  Window window({.body = "<html><body>idle</body></html>"});
  window.server.serve("/never", {.body = "x", .delay = -1ms});
  window.web->navigate(window.server.url("/never"));
  double cpu_share = 0;
  for (auto _ : state) {
    const double cpu_before = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    window.host.add_timer(10s, [&] { window.host.close(); });
    try {
      while (window.web->busy()) window.host.process_pending_events();
    } catch (const gtk::Closing&) {
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu_share = (cpu_seconds() - cpu_before) / wall;
    state.SetIterationTime(wall);
  }
  state.counters["cpu_percent"] = cpu_share * 100;
}
BENCHMARK(BM_WaitForBusyPage10s)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(1);

}  // namespace
}  // namespace velumo

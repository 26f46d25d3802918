// Whole-process benchmarks: Velumo against the baseline (a bare GTK window
// with two default web views loading the same pages), each a median over
// repeated runs, as ratios measured in the same run.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <variant>

#include "demo/content.h"
#include "demo/site.h"
#include "generated/build_config.h"
#include "tests/support/gui_support.h"
#include "tests/support/process_stats.h"
#include "tests/support/program.h"
#include "tests/support/sound_sink.h"
#include "tests/support/test_server.h"
#include "weather/forecast_cache.h"
#include "weather/forecast_reader.h"
#include "widget/layout.h"

namespace velumo {
namespace {

using namespace velumo::testing;

int port_of(std::string_view host) {
  return std::stoi(std::string(host.substr(host.rfind(':') + 1)));
}

// The demo site's hosts, also when the build names none (Velumo's own
// pages): the whole-program figures compare the same demo pages.
const std::string kDemoWeatherHost =
    kWeatherHost.empty() ? std::string("127.0.0.1:8631") : std::string(kWeatherHost);
const std::string kDemoRadioHost =
    kRadioHost.empty() ? std::string("127.0.0.1:8632") : std::string(kRadioHost);
const PageAddresses kPages = page_addresses(kDemoWeatherHost, kDemoRadioHost);
const std::string kWeatherUrl = kPages.weather;
const std::string kRadioUrl = kPages.radio;

// PSS summed over a process and all below it, and the part of it in pages
// of mapped files: library code and its relocations, fonts; not shared
// memory that merely has a name. Anonymous: the part in no file at all
// (heaps, thread arenas, relocated library data, the GL driver's buffers).
struct Pss {
  double total_mib = 0;
  double files_mib = 0;
  double anonymous_mib = 0;
};

// The anonymous part of `pid`'s PSS, in KiB.
double anonymous_pss_kib(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.starts_with("Pss_Anon:")) return std::strtod(line.c_str() + 9, nullptr);
  }
  return 0;
}

Pss pss_of_members(const std::vector<pid_t>& members) {
  double total = 0, files = 0, anonymous = 0;  // KiB
  for (pid_t member : members) {
    anonymous += anonymous_pss_kib(member);
    std::ifstream smaps("/proc/" + std::to_string(member) + "/smaps");
    bool file = false;
    for (std::string line; std::getline(smaps, line);) {
      if (line.starts_with("Pss:")) {
        const double kib = std::strtod(line.c_str() + 4, nullptr);
        total += kib;
        if (file) files += kib;
        continue;
      }
      const auto space = line.find(' ');
      if (space == std::string::npos || line.find('-') > space) continue;  // not a mapping's head
      const auto path = line.find(" /");
      file = path != std::string::npos && line.compare(path + 1, 5, "/SYSV") != 0 &&
             line.compare(path + 1, 7, "/memfd:") != 0 &&
             line.compare(path + 1, 9, "/dev/shm/") != 0;
    }
  }
  return {total / 1024, files / 1024, anonymous / 1024};
}

Pss pss_of(pid_t pid) { return pss_of_members(process_tree(pid)); }

struct Contender {
  const char* title;
  std::vector<std::string> command;
};

// The demo site's pages, as the baseline plays them, not Velumo's own.
const Contender kVelumo{"Velumo", {VELUMO_PROGRAM, "--weather-host=" + kDemoWeatherHost,
                                   "--radio-host=" + kDemoRadioHost}};
const Contender kBaseline{"Baseline", {VELUMO_BASELINE, kWeatherUrl, kRadioUrl}};

// The demo weather page whose sun turns for ever: one 40 x 40 icon animated
// by CSS, and a weather that does not change within the run.
std::string turning_sun_page() {
  std::string page = demo::weather_page(/*change_ms=*/3'600'000);
  const std::string style =
      "<style>.now svg { width: 40px; height: 40px; animation: turn 4s linear infinite; }"
      "@keyframes turn { to { transform: rotate(360deg); } }</style>";
  page.insert(page.find("</head>"), style);
  return page;
}

// The demo site on the built-in ports and a null sound sink, for all runs.
struct World {
  World() { serve_demo_weather(); }
  void serve_demo_weather() {
    own_weather.reset();
    site.reset();
    site.emplace(demo::SitePorts{port_of(kDemoWeatherHost), port_of(kDemoRadioHost)}, 10'000);
  }
  // The weather port's server takes the request and never answers.
  void stall_weather() { serve_weather({.body = "x", .delay = -1ms}); }
  // The weather port serves `page`; the radio stays the demo site's.
  void serve_weather(TestPage page) {
    site.reset();
    site.emplace(demo::SitePorts{0, port_of(kDemoRadioHost)}, 10'000);
    own_weather.emplace(port_of(kDemoWeatherHost));
    own_weather->serve(std::string(kWeatherPagePath.substr(0, kWeatherPagePath.find('?'))),
                       std::move(page));
  }
  std::optional<demo::DemoSite> site;
  std::optional<TestServer> own_weather;
  SoundSink sink;
};
World& world() {
  static World instance;
  return instance;
}

// A started program whose window has drawn its first frame.
struct Run {
  explicit Run(const Contender& who) {
    const std::uint32_t before = probe.screen_pixel(98 + 20, 97 + 30);
    const auto start = std::chrono::steady_clock::now();
    program.emplace(who.command[0], std::vector<std::string>{},
                    std::vector<std::string>(who.command.begin() + 1, who.command.end()));
    XWindow window = 0;
    pump_until(
        [&] {
          if (!window) window = probe.find_window(who.title, program->pid());
          return window && probe.screen_pixel(98 + 20, 97 + 30) != before;
        },
        30s);
    startup = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    this->window = window;
  }
  ~Run() {
    program->terminate();
    program->wait_exit(10s);
  }
  XProbe probe;
  std::optional<Program> program;
  XWindow window = 0;
  double startup = 0;
};

void BM_StartupAndMemory(benchmark::State& state, const Contender* who) {
  world();
  for (auto _ : state) {
    Run run(*who);
    state.SetIterationTime(run.startup);
    state.counters["startup_ms"] = run.startup * 1000;
    pump_for(20s);  // both pages loaded, the radio playing
    // Whether the radio is heard at all: a contender whose radio stays
    // silent is measured without the sound path, and its figures are not
    // comparable.
    state.counters["radio_rms"] = world().sink.recent_rms(1.0);
    const Pss pss = pss_of(run.program->pid());
    state.counters["pss_mib"] = pss.total_mib;
    state.counters["file_pss_mib"] = pss.files_mib;
    state.counters["anonymous_mib"] = pss.anonymous_mib;
    const Pss ui = pss_of_members({run.program->pid()});
    state.counters["ui_pss_mib"] = ui.total_mib;
    state.counters["ui_file_pss_mib"] = ui.files_mib;
    const std::vector<std::string> gl = gl_driver_libraries(run.program->pid());
    state.counters["ui_gl_libraries"] = static_cast<double>(gl.size());
    std::string label = "UI maps";
    for (const std::string& name : gl) label += " " + name;
    state.SetLabel(gl.empty() ? "UI maps no GL driver" : label);
  }
}
BENCHMARK_CAPTURE(BM_StartupAndMemory, Baseline, &kBaseline)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupAndMemory, Velumo, &kVelumo)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

// The UI process's CPU share (one core = 100) over `length`, from `from`
// after its start: one run for each repetition.
void measure_cpu(benchmark::State& state, const Contender& who, std::chrono::seconds from,
                 std::chrono::seconds length) {
  for (auto _ : state) {
    Run run(who);
    pump_for(std::chrono::duration_cast<std::chrono::milliseconds>(from) -
             std::chrono::milliseconds(static_cast<int>(run.startup * 1000)));
    const double before = cpu_seconds(run.program->pid());
    pump_for(length);
    const double share = (cpu_seconds(run.program->pid()) - before) / length.count();
    state.SetIterationTime(static_cast<double>(length.count()));
    state.counters["cpu_percent"] = share * 100;
    state.counters["radio_rms"] = world().sink.recent_rms(1.0);
  }
}

// From 60 s to 120 s after start, radio playing: the baseline's too, which
// shows what the playing radio costs a bare window.
void BM_CpuWhileTheRadioPlays(benchmark::State& state, const Contender* who) {
  world();
  measure_cpu(state, *who, 60s, 60s);
}

// For 10 s while the refresh tick waits for a weather page whose server never
// answers (the first tick falls due at 2 s).
void BM_VelumoCpuWhileThePageStaysBusy(benchmark::State& state) {
  world().stall_weather();
  measure_cpu(state, kVelumo, 3s, 10s);
  world().serve_demo_weather();
}

// The CPU the program used over `length`, in percent of one core: its UI
// process alone, and every process under it (the engine's too).
struct CpuShare {
  double ui_percent;
  double all_percent;
};

CpuShare cpu_over(pid_t ui, std::chrono::seconds length) {
  const double ui_before = cpu_seconds(ui);
  std::map<pid_t, double> all_before;
  for (pid_t member : process_tree(ui)) all_before[member] = cpu_seconds(member);
  pump_for(length);
  double all = 0;
  for (pid_t member : process_tree(ui)) {
    const auto before = all_before.find(member);
    all += cpu_seconds(member) - (before == all_before.end() ? 0 : before->second);
  }
  const double seconds = static_cast<double>(length.count());
  return {(cpu_seconds(ui) - ui_before) / seconds * 100, all / seconds * 100};
}

// The CPU share of the UI process and of all its processes (one core = 100)
// from 60 s to 90 s after start, while the weather page's sun turns: the
// cost of a page that keeps drawing, which the colour key must follow.
void BM_CpuWhileTheSunTurns(benchmark::State& state, const Contender* who) {
  world().serve_weather({.body = turning_sun_page()});
  for (auto _ : state) {
    Run run(*who);
    pump_for(60s - std::chrono::milliseconds(static_cast<int>(run.startup * 1000)));
    constexpr auto kLength = 30s;
    const CpuShare cpu = cpu_over(run.program->pid(), kLength);
    state.SetIterationTime(static_cast<double>(kLength.count()));
    state.counters["ui_cpu_percent"] = cpu.ui_percent;
    state.counters["all_cpu_percent"] = cpu.all_percent;
  }
  world().serve_demo_weather();
}
// What a callgrind profile counts: all the instructions, and the calls of
// one function.
struct Profile {
  double instructions = 0;
  double calls = 0;
};

// Reads the callgrind profile at `path` (names compressed or not), counting
// the calls of the function named `function`.
Profile read_profile(const std::string& path, std::string_view function) {
  Profile profile;
  std::map<std::string, std::string, std::less<>> names;  // "(id)" -> name
  bool calling = false;  // the function called by the next calls= line is ours
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const bool called = line.starts_with("cfn=");
    if (called || line.starts_with("fn=")) {
      std::string_view rest = std::string_view(line).substr(called ? 4 : 3);
      std::string name(rest);
      if (rest.starts_with('(')) {
        const std::size_t close = rest.find(')');
        const std::string id(rest.substr(0, close + 1));
        if (close + 1 < rest.size()) names[id] = std::string(rest.substr(close + 2));
        name = names[id];
      }
      if (called) calling = name == function;
    } else if (line.starts_with("calls=")) {
      if (calling) profile.calls += std::strtod(line.c_str() + 6, nullptr);
    } else if (line.starts_with("totals:")) {
      profile.instructions = std::strtod(line.c_str() + 7, nullptr);
    }
  }
  return profile;
}

// Has callgrind_control send `command` to the process `pid`; what went wrong,
// or nothing.
std::optional<std::string> control_callgrind(const std::string& command, pid_t pid) {
  Program control("callgrind_control", {}, {command, std::to_string(pid)});
  if (control.wait_exit(60s) == 0) return std::nullopt;
  return "callgrind_control " + command + ": " + control.stderr_text();
}

// How long after its window's load Velumo's stop timer ends the refresh
// ticks.
constexpr std::chrono::milliseconds refresh_stops_after() {
  for (const TimerLayout& timer : kForm1Timers) {
    if (timer.role == TimerRole::stop) return timer.interval;
  }
  return {};
}
static_assert(refresh_stops_after() > std::chrono::milliseconds(0), "Velumo has a stop timer");

// `who` with its UI process under callgrind, which counts nothing until
// told and writes its profile to `out`.
Contender under_callgrind(const Contender& who, const std::string& out) {
  Contender profiled = who;
  profiled.command.insert(
      profiled.command.begin(),
      {"valgrind", "--tool=callgrind", "--instr-atstart=no", "--callgrind-out-file=" + out});
  return profiled;
}

// Has callgrind count the UI process `ui` for `length`, after 2 s that
// translate the code that runs, into the profile `out` + ".1"; checks that
// no refresh tick ran meanwhile and reads it, counting the calls of
// `function`. What went wrong, or the profile.
std::variant<std::string, Profile> count_instructions(pid_t ui, const std::string& out,
                                                      std::chrono::seconds length,
                                                      std::string_view function) {
  std::optional<std::string> failed = control_callgrind("--instr=on", ui);
  if (!failed) {
    pump_for(2s);  // past the first translation of the code that runs
    failed = control_callgrind("--zero", ui);
  }
  if (!failed) {
    pump_for(length);
    failed = control_callgrind("--dump", ui);
  }
  if (failed) return *failed;
  if (read_profile(out + ".1", "velumo::Form1::refresh_tick()").calls > 0)
    return std::string("a refresh tick ran while callgrind counted");
  return read_profile(out + ".1", function);
}

// The UI process's instructions for each frame it draws while the weather
// icon turns, counted by callgrind over 20 s once its refresh ticks are
// over. The program tells no one when its stop timer fires, so the count
// waits out that timer: Velumo's timers start at the window's load, before
// it first draws, so once the stop timer's interval has passed since the
// first frame, it has fallen due (under callgrind the program starts
// slowly, and counted from exec its ticks would fall into the count). That
// no tick ran while it counted is checked in the profile. Unlike a
// share of CPU time, this comes out about the same in every run, so that
// one run shows what a change to the drawing costs or saves. Under
// callgrind the UI process runs many times slower than it would; the
// engine's processes run as they are. A frame is counted where the window
// begins to draw it.
void BM_InstructionsPerFrameWhileTheSunTurns(benchmark::State& state, const Contender* who) {
  world().serve_weather({.body = turning_sun_page()});
  for (auto _ : state) {
    TempDir dir;
    const std::string out = dir.file("callgrind.out");
    Run run(under_callgrind(*who, out));
    pump_for(refresh_stops_after());
    constexpr auto kLength = 20s;
    auto counted =
        count_instructions(run.program->pid(), out, kLength, "gdk_window_begin_draw_frame");
    if (auto* profile = std::get_if<Profile>(&counted); profile && profile->calls == 0)
      counted = std::string("callgrind counted no frame");
    if (const auto* failed = std::get_if<std::string>(&counted)) {
      state.SkipWithError(failed->c_str());
      break;
    }
    const Profile& profile = std::get<Profile>(counted);
    state.SetIterationTime(static_cast<double>(kLength.count()));
    state.counters["ui_kinstructions_per_frame"] = profile.instructions / profile.calls / 1000;
    state.counters["frames_per_second"] = profile.calls / kLength.count();
  }
  world().serve_demo_weather();
}
// Stand-ins for the forecast service (never reached while the cache is
// fresh enough to show) and an empty page, with the last good forecast in
// a cache folder of the bench's own.
struct OwnPageWorld {
  OwnPageWorld() {
    const std::string forecast = R"({"latitude":52.52,"longitude":13.419998,"generationtime_ms":0.09,)"
        R"("utc_offset_seconds":3600,"timezone":"Europe/Berlin","timezone_abbreviation":"GMT+1",)"
        R"("elevation":38.0,"current_units":{"time":"iso8601","interval":"seconds","temperature_2m":"°C",)"
        R"("weather_code":"wmo code","is_day":""},"current":{"time":"2026-12-30T14:15","interval":900,)"
        R"("temperature_2m":3.4,"weather_code":3,"is_day":1},"daily_units":{"time":"iso8601",)"
        R"("weather_code":"wmo code","temperature_2m_max":"°C","temperature_2m_min":"°C"},)"
        R"("daily":{"time":["2026-12-30","2026-12-31","2027-01-01"],"weather_code":[3,61,71],)"
        R"("temperature_2m_max":[4.1,2.0,-0.5],"temperature_2m_min":[0.2,-1.3,-4.0]}})";
    services.serve("/v1/forecast", {.content_type = "application/json", .body = forecast});
    services.serve("/empty", {.body = "<!DOCTYPE html><html><body></body></html>"});
    std::filesystem::create_directories(cache.path() / "velumo");
    std::ofstream(cache.file("velumo/forecast.json"))
        << weather::write_cache({"", {52.52, 13.41}, weather::Units::metric,
                                 *weather::read_forecast(forecast).forecast, 0});
    setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  }
  TestServer services;
  TempDir cache;
};

const std::string kOwnPage = "OwnPage";

// Velumo showing its own page (`which` is kOwnPage) or the empty page, the
// radio off.
Contender own_page_contender(const std::string& which) {
  static OwnPageWorld own;
  return {"Velumo",
          which == kOwnPage
              ? std::vector<std::string>{VELUMO_PROGRAM, "--radio=off", "--place=52.52,13.41",
                                         "--forecast-service=" + own.services.url("")}
              : std::vector<std::string>{VELUMO_PROGRAM, "--radio=off",
                                         "--weather-page=" + own.services.url("/empty")}};
}

// Waits until the weather view shows its page: 20 points into it (176, 160),
// the own page's panel, a dark translucent grey over the view's white, or the
// empty page's white. False when it did not within `timeout`.
bool wait_page_shown(XProbe& probe, const std::string& which, std::chrono::milliseconds timeout) {
  return pump_until(
      [&] {
        const std::uint32_t rgb = probe.screen_pixel(98 + 196, 97 + 180);
        const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        if (which != kOwnPage) return r > 0xF0 && g > 0xF0 && b > 0xF0;
        return r > 90 && r < 150 && g > 90 && g < 150 && b > 90 && b < 150;
      },
      timeout);
}

// Velumo's own page against an empty page, both with the radio off: the
// time from exec to the weather view showing its page, the CPU of all
// processes from 60 s to 120 s, and the PSS then.
void BM_OwnWeatherPage(benchmark::State& state, const std::string* which) {
  const Contender who = own_page_contender(*which);
  for (auto _ : state) {
    const auto exec = std::chrono::steady_clock::now();
    Run run(who);
    wait_page_shown(run.probe, *which, 30s);
    const double shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - exec).count();
    pump_for(std::chrono::milliseconds(60'000 - static_cast<int>(shown * 1000)));
    constexpr auto kLength = 60s;
    const CpuShare cpu = cpu_over(run.program->pid(), kLength);
    state.SetIterationTime(static_cast<double>(kLength.count()));
    state.counters["shown_ms"] = shown * 1000;
    state.counters["ui_cpu_percent"] = cpu.ui_percent;
    state.counters["all_cpu_percent"] = cpu.all_percent;
    state.counters["pss_mib"] = pss_of(run.program->pid()).total_mib;
  }
}
const std::string kEmptyPage = "EmptyPage";

// The UI process's instructions in the same minute, the own page against the
// empty page, counted by callgrind for 60 s from 2 s after the stop timer
// has fallen due (60 s after the first frame, as with the weather icon
// above: under callgrind exec to first frame takes many seconds, so the
// minute is taken on the program's clock). One run of each: the count comes
// out about the same every time.
void BM_OwnWeatherPageInstructions(benchmark::State& state, const std::string* which) {
  const Contender who = own_page_contender(*which);
  for (auto _ : state) {
    TempDir dir;
    const std::string out = dir.file("callgrind.out");
    Run run(under_callgrind(who, out));
    const auto first_frame = std::chrono::steady_clock::now();
    if (!wait_page_shown(run.probe, *which, 60s)) {
      state.SkipWithError("the weather view did not show its page");
      break;
    }
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - first_frame);
    pump_for(std::max(refresh_stops_after() - since, std::chrono::milliseconds(0)));
    constexpr auto kLength = 60s;
    const auto counted =
        count_instructions(run.program->pid(), out, kLength, "gdk_window_begin_draw_frame");
    if (const auto* failed = std::get_if<std::string>(&counted)) {
      state.SkipWithError(failed->c_str());
      break;
    }
    state.SetIterationTime(static_cast<double>(kLength.count()));
    const Profile& profile = std::get<Profile>(counted);
    state.counters["ui_minstructions"] = profile.instructions / 1e6;
    state.counters["frames"] = profile.calls;
  }
}

BENCHMARK_CAPTURE(BM_OwnWeatherPage, OwnPage, &kOwnPage)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_OwnWeatherPage, EmptyPage, &kEmptyPage)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kSecond);

BENCHMARK_CAPTURE(BM_OwnWeatherPageInstructions, OwnPage, &kOwnPage)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_OwnWeatherPageInstructions, EmptyPage, &kEmptyPage)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_CAPTURE(BM_InstructionsPerFrameWhileTheSunTurns, Baseline, &kBaseline)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_InstructionsPerFrameWhileTheSunTurns, Velumo, &kVelumo)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_CAPTURE(BM_CpuWhileTheSunTurns, Baseline, &kBaseline)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CpuWhileTheSunTurns, Velumo, &kVelumo)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond);

BENCHMARK_CAPTURE(BM_CpuWhileTheRadioPlays, Baseline, &kBaseline)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CpuWhileTheRadioPlays, Velumo, &kVelumo)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_VelumoCpuWhileThePageStaysBusy)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velumo

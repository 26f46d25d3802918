// Runs every benchmark of the project (the adapters against the real engine,
// then the whole program against the baseline) and ends with one table: each
// figure's median, its goal, and for whole-process figures the baseline's
// median measured in the same run and the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/gtk/gtk_widget_host.h"

namespace velumo {
namespace {

/// Where a figure's median comes from: a benchmark's time or one of its
/// counters.
struct Source {
  const char* benchmark;
  const char* counter;  // nullptr: the time per iteration in ms
};

struct Figure {
  const char* name;
  const char* goal;
  Source velumo;
  Source baseline;       // {nullptr}: not compared with the baseline
  double most;           // the goal: the value (or the ratio, with a baseline) at most
  double most_absolute;  // a second, absolute bound on the value; 0: none
};

constexpr Figure kFigures[] = {
    {"start-up, exec to first frame (ms)",
     "<= 1.1 x baseline",
     {"BM_StartupAndMemory/Velumo", "startup_ms"},
     {"BM_StartupAndMemory/Baseline", "startup_ms"},
     1.1,
     0},
    {"total PSS, both pages loaded, radio playing (MiB)",
     "<= 0.7 x baseline, < 160 MB",
     {"BM_StartupAndMemory/Velumo", "pss_mib"},
     {"BM_StartupAndMemory/Baseline", "pss_mib"},
     0.7,
     160e6 / (1 << 20)},
    {"CPU of the UI process 60-120 s, radio playing (%)",
     "<= 0.5 %",
     {"BM_VelumoCpuAfterTheFirstMinute", "cpu_percent"},
     {nullptr, nullptr},
     0.5,
     0},
    {"CPU of the UI process, weather page busy 10 s (%)",
     "<= 2 %",
     {"BM_VelumoCpuWhileThePageStaysBusy", "cpu_percent"},
     {nullptr, nullptr},
     2,
     0},
    {"  the same, the host's wait alone (%)",
     "<= 2 %",
     {"BM_WaitForBusyPage10s", "cpu_percent"},
     {nullptr, nullptr},
     2,
     0},
    {"play, 10,000-element XHTML page (ms)",
     "< 50 ms",
     {"BM_PlayXhtml10000Elements", nullptr},
     {nullptr, nullptr},
     50,
     0},
    {"play, demo weather page (ms)",
     "< 10 ms",
     {"BM_PlayDemoWeatherPage", nullptr},
     {nullptr, nullptr},
     10,
     0},
    {"  the same, just after the weather changed (ms)",
     "< 10 ms",
     {"BM_PlayDemoWeatherPageAfterAChange", nullptr},
     {nullptr, nullptr},
     10,
     0},
    {"shape update, normal window (ms)",
     "< 5 ms",
     {"BM_ShapeUpdateNormalWindow", nullptr},
     {nullptr, nullptr},
     5,
     0},
    {"shape update, 1-px checkerboard page (ms)",
     "< 50 ms",
     {"BM_ShapeUpdateCheckerboardPage", nullptr},
     {nullptr, nullptr},
     50,
     0},
};

double in_ms(const benchmark::BenchmarkReporter::Run& run) {
  const double seconds =
      run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
  return seconds * 1000;
}

/// The console's report, keeping each benchmark's median (or its one run).
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool only_run = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !only_run) continue;
      if (run.error_occurred) continue;
      Values& values = found_[run.run_name.function_name];
      values["time"] = in_ms(run);
      for (const auto& [name, counter] : run.counters) values[name] = counter.value;
    }
  }

  void print_table() const {
    std::printf(
        "\n| figure | goal | baseline | Velumo | ratio | met |\n|---|---|---|---|---|---|\n");
    for (const Figure& figure : kFigures) {
      const double* value = find(figure.velumo);
      const double* base = figure.baseline.benchmark ? find(figure.baseline) : nullptr;
      std::string base_text = "", ratio_text = "", met = "not measured";
      std::string value_text = value ? format(*value) : "-";
      if (value && figure.baseline.benchmark) {
        if (base) {
          const double ratio = *value / *base;
          base_text = format(*base);
          ratio_text = format(ratio);
          const bool within =
              ratio <= figure.most && (figure.most_absolute == 0 || *value < figure.most_absolute);
          met = within ? "yes" : "no";
        }
      } else if (value && figure.most == 0) {
        met = "for reference";
      } else if (value) {
        met = *value <= figure.most ? "yes" : "no";
      }
      std::printf("| %s | %s | %s | %s | %s | %s |\n", figure.name, figure.goal, base_text.c_str(),
                  value_text.c_str(), ratio_text.c_str(), met.c_str());
    }
  }

 private:
  using Values = std::map<std::string, double>;

  const double* find(const Source& source) const {
    auto bench = found_.find(source.benchmark);
    if (bench == found_.end()) return nullptr;
    auto value = bench->second.find(source.counter ? source.counter : "time");
    return value == bench->second.end() ? nullptr : &value->second;
  }

  static std::string format(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value < 10 ? "%.2f" : "%.0f", value);
    return text;
  }

  std::map<std::string, Values> found_;
};

}  // namespace
}  // namespace velumo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (!velumo::gtk::GtkWidgetHost::init_toolkit()) return 1;
  velumo::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_table();
  benchmark::Shutdown();
  return 0;
}

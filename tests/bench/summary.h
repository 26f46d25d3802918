// The report of every benchmark of the project: the console's output as it
// runs, then one table of each figure's median against its goal, and for
// whole-process figures the baseline's median from the same run and the
// ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace velumo::bench {

/// Where a figure's median comes from: a benchmark's time or one of its
/// counters.
struct Source {
  // Looked up as it stands in Summary's found_, so it must equal the run's function name plus the
  // suffix in force. "BM_ShapeUpdateNormalWindow@scale2" is found after a run reported under the
  // suffix "@scale2".
  const char* benchmark;
  // With nullptr, Summary::find() takes the entry "time", which ReportRuns() stores in ms whatever
  // unit the benchmark reports in.
  const char* counter;  // nullptr: the time per iteration in ms
};

// One row of the table. `goal` is merely printed, while the verdict comes from `most`, so a
// changed goal has to be changed in both.
struct Figure {
  const char* name;
  const char* goal;
  Source velumo;
  Source baseline;       // {nullptr}: not compared with the baseline
  // With a baseline this bounds the ratio: 160 MiB against 200 MiB is 0.80, which meets 0.85.
  // Without one it bounds the value itself, in the unit the name gives.
  double most;  // the goal: the value (or the ratio, with a baseline) at most; 0: none
};

// Rows are printed in this order, so a name indented by two spaces belongs to the figure above it.
// A row whose benchmark did not run is still printed, as "not measured".
inline constexpr Figure kFigures[] = {
    {"start-up, exec to first frame (ms)",
     "<= 1.0 x baseline",
     {"BM_StartupAndMemory/Velumo", "startup_ms"},
     {"BM_StartupAndMemory/Baseline", "startup_ms"},
     1.0},
    {"total PSS, both pages loaded, radio playing (MiB)",
     "<= 0.85 x baseline",
     {"BM_StartupAndMemory/Velumo", "pss_mib"},
     {"BM_StartupAndMemory/Baseline", "pss_mib"},
     0.85},
    {"  of it, pages of mapped files: library code and relocations, fonts (MiB)",
     "-",
     {"BM_StartupAndMemory/Velumo", "file_pss_mib"},
     {"BM_StartupAndMemory/Baseline", "file_pss_mib"},
     0},
    {"anonymous memory of all processes, same (MiB)",
     "<= 0.70 x baseline",
     {"BM_StartupAndMemory/Velumo", "anonymous_mib"},
     {"BM_StartupAndMemory/Baseline", "anonymous_mib"},
     0.70},
    {"  radio heard meanwhile (RMS of the last second; 0: silent)",
     "-",
     {"BM_StartupAndMemory/Velumo", "radio_rms"},
     {"BM_StartupAndMemory/Baseline", "radio_rms"},
     0},
    {"UI process PSS, same (MiB)",
     "-",
     {"BM_StartupAndMemory/Velumo", "ui_pss_mib"},
     {"BM_StartupAndMemory/Baseline", "ui_pss_mib"},
     0},
    {"  of it, pages of mapped files (MiB)",
     "-",
     {"BM_StartupAndMemory/Velumo", "ui_file_pss_mib"},
     {"BM_StartupAndMemory/Baseline", "ui_file_pss_mib"},
     0},
    {"  Mesa and LLVM libraries mapped in the UI process (count; named in the run's label)",
     "-",
     {"BM_StartupAndMemory/Velumo", "ui_gl_libraries"},
     {"BM_StartupAndMemory/Baseline", "ui_gl_libraries"},
     0},
    {"CPU of the UI process 60-120 s, radio playing (%)",
     "<= 1.1 x baseline",
     {"BM_CpuWhileTheRadioPlays/Velumo", "cpu_percent"},
     {"BM_CpuWhileTheRadioPlays/Baseline", "cpu_percent"},
     1.1},
    {"  radio heard at the end (RMS of the last second; 0: silent)",
     "-",
     {"BM_CpuWhileTheRadioPlays/Velumo", "radio_rms"},
     {"BM_CpuWhileTheRadioPlays/Baseline", "radio_rms"},
     0},
    {"CPU of the UI process 60-90 s, weather icon turning (%)",
     "<= 1.0 x baseline",
     {"BM_CpuWhileTheSunTurns/Velumo", "ui_cpu_percent"},
     {"BM_CpuWhileTheSunTurns/Baseline", "ui_cpu_percent"},
     1.0},
    {"CPU of all processes 60-90 s, weather icon turning (%)",
     "<= 1.0 x baseline",
     {"BM_CpuWhileTheSunTurns/Velumo", "all_cpu_percent"},
     {"BM_CpuWhileTheSunTurns/Baseline", "all_cpu_percent"},
     1.0},
    {"  UI process instructions per frame drawn, same, under callgrind (thousands)",
     "-",
     {"BM_InstructionsPerFrameWhileTheSunTurns/Velumo", "ui_kinstructions_per_frame"},
     {"BM_InstructionsPerFrameWhileTheSunTurns/Baseline", "ui_kinstructions_per_frame"},
     0},
    {"CPU of the UI process, weather page busy 10 s (%)",
     "<= 2 %",
     {"BM_VelumoCpuWhileThePageStaysBusy", "cpu_percent"},
     {nullptr, nullptr},
     2},
    {"  the same, the host's wait alone (%)",
     "<= 2 %",
     {"BM_WaitForBusyPage10s", "cpu_percent"},
     {nullptr, nullptr},
     2},
    {"play, 10,000-element XHTML page (ms)",
     "< 50 ms",
     {"BM_PlayXhtml10000Elements", nullptr},
     {nullptr, nullptr},
     50},
    {"play, demo weather page (ms)",
     "< 10 ms",
     {"BM_PlayDemoWeatherPage", nullptr},
     {nullptr, nullptr},
     10},
    {"  the same, just after the weather changed: reads and checks the picture (ms)",
     "-",
     {"BM_PlayDemoWeatherPageAfterAChange", nullptr},
     {nullptr, nullptr},
     0},
    {"shape update, normal window (ms)",
     "< 5 ms",
     {"BM_ShapeUpdateNormalWindow", nullptr},
     {nullptr, nullptr},
     5},
    {"shape update, 1-px checkerboard page (ms)",
     "< 50 ms",
     {"BM_ShapeUpdateCheckerboardPage", nullptr},
     {nullptr, nullptr},
     50},
    {"shape update at desktop scale 2, normal window (ms)",
     "< 5 ms",
     {"BM_ShapeUpdateNormalWindow@scale2", nullptr},
     {nullptr, nullptr},
     5},
    {"shape update at desktop scale 2, 1-px checkerboard page (ms)",
     "< 50 ms",
     {"BM_ShapeUpdateCheckerboardPage@scale2", nullptr},
     {nullptr, nullptr},
     50},
    {"own weather page: CPU of all processes, 60-120 s, radio off (%)",
     "<= 1.1 x empty page",
     {"BM_OwnWeatherPage/OwnPage", "all_cpu_percent"},
     {"BM_OwnWeatherPage/EmptyPage", "all_cpu_percent"},
     1.1},
    {"  of it, the UI process (%)",
     "-",
     {"BM_OwnWeatherPage/OwnPage", "ui_cpu_percent"},
     {"BM_OwnWeatherPage/EmptyPage", "ui_cpu_percent"},
     0},
    {"  UI process instructions in that minute, under callgrind (millions)",
     "-",
     {"BM_OwnWeatherPageInstructions/OwnPage", "ui_minstructions"},
     {"BM_OwnWeatherPageInstructions/EmptyPage", "ui_minstructions"},
     0},
    {"  frames the UI process drew meanwhile (count)",
     "-",
     {"BM_OwnWeatherPageInstructions/OwnPage", "frames"},
     {"BM_OwnWeatherPageInstructions/EmptyPage", "frames"},
     0},
    {"own weather page: total PSS at 120 s (MiB)",
     "<= 1.05 x empty page",
     {"BM_OwnWeatherPage/OwnPage", "pss_mib"},
     {"BM_OwnWeatherPage/EmptyPage", "pss_mib"},
     1.05},
    {"own weather page: exec to the cached forecast shown, beside the empty page shown (ms)",
     "<= empty + 100 ms",
     {"BM_OwnWeatherPage/OwnPage", "shown_ms"},
     {"BM_OwnWeatherPage/EmptyPage", "shown_ms"},
     0},
};

// The library gives the time per iteration in the run's own unit. Dividing by the unit's
// multiplier leads back to seconds: 12500 us / 1e6 is 0.0125 s, returned as 12.5 ms.
inline double in_ms(const benchmark::BenchmarkReporter::Run& run) {
  const double seconds =
      run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
  return seconds * 1000;
}

/// The console's report, keeping each benchmark's median (or its one run).
class Summary : public benchmark::ConsoleReporter {
 public:
  /// Keeps the figures of this process under their benchmark's name and
  /// `suffix`: "@scale2" for a run at desktop scale 2.
  void set_name_suffix(std::string suffix) { suffix_ = std::move(suffix); }

  // The base class is called first, so the console shows what it would without this class. The
  // loop then picks what the table needs.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // With five repetitions the single runs carry repetitions == 5 and are passed over, and of
      // the aggregates just the median is kept. Without repetitions there is no median, so the one
      // run stands for it.
      const bool only_run = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !only_run) continue;
      // A failed run leaves no entry, so its row says "not measured" instead of showing a
      // meaningless number.
      if (run.error_occurred) continue;
      // The function name leaves out benchmark arguments, so runs that differ in nothing else
      // share one entry and the last one reported wins.
      Values& values = found_[run.run_name.function_name + suffix_];
      // Stored before the counters, so a counter that is itself named "time" would replace it.
      values["time"] = in_ms(run);
      for (const auto& [name, counter] : run.counters) values[name] = counter.value;
    }
  }

  /// Writes the medians kept, one "benchmark<TAB>value name<TAB>value" a line.
  void save(const std::string& path) const {
    // An existing file is overwritten. Numbers go out with the stream's default of six significant
    // digits: 12345.678 becomes 12345.7. Names must hold no tab or line break, as load() splits on
    // them.
    std::ofstream out(path);
    for (const auto& [bench, values] : found_) {
      for (const auto& [name, value] : values)
        out << bench << '\t' << name << '\t' << value << '\n';
    }
  }
  /// Adds the medians that save() wrote.
  void load(const std::string& path) {
    // A file that cannot be opened yields no lines and so adds nothing. A value already held under
    // the same two names is replaced by the loaded one.
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      // In "BM_X<TAB>time<TAB>12.5" the tabs are at 4 and 9, so the middle part is the 4
      // characters from 5 on: "time".
      const auto first = line.find('\t'), second = line.rfind('\t');
      // A line with fewer than two tabs is skipped. One with two tabs but no number at its end
      // makes std::stod throw.
      if (first == std::string::npos || first == second) continue;
      found_[line.substr(0, first)][line.substr(first + 1, second - first - 1)] =
          std::stod(line.substr(second + 1));
    }
  }

  // Call it once the medians are in, whether from ReportRuns() in this process or from load().
  void print_table() const {
    // The leading line break parts the table from the console report above it; the second line of
    // the header makes it a Markdown table.
    std::printf(
        "\n| figure | goal | baseline | Velumo | ratio | met |\n|---|---|---|---|---|---|\n");
    for (const Figure& figure : kFigures) {
      const double* value = find(figure.velumo);
      const double* base = figure.baseline.benchmark ? find(figure.baseline) : nullptr;
      // These defaults stay when a measurement is missing. With a value but no baseline median,
      // the value is shown and the verdict remains "not measured".
      std::string base_text = "", ratio_text = "", met = "not measured";
      std::string value_text = value ? format(*value) : "-";
      if (value && figure.baseline.benchmark) {
        if (base) {
          // A baseline of 0, such as a silent radio, gives infinity or NaN here, so the ratio is
          // shown as "-". Neither counts as at most a goal.
          const double ratio = *value / *base;
          base_text = format(*base);
          ratio_text = *base != 0 ? format(ratio) : "-";
          met = judge(figure.most, ratio);
        }
      } else if (value) {
        met = judge(figure.most, *value);
      }
      std::printf("| %s | %s | %s | %s | %s | %s |\n", figure.name, figure.goal, base_text.c_str(),
                  value_text.c_str(), ratio_text.c_str(), met.c_str());
    }
  }

 private:
  using Values = std::map<std::string, double>;

  // Whether `measured` (a value, or a ratio to the baseline) meets the goal.
  static std::string judge(double most, double measured) {
    // 0 is reserved for figures without a goal, so a goal of exactly 0 cannot be expressed.
    if (most == 0) return "for reference";
    // The bound itself passes. The unrounded number is judged: a ratio of 1.004 prints as 1.00 and
    // still misses a goal of 1.0.
    return measured <= most ? "yes" : "no";
  }

  // The pointer leads into found_, whose entries stay in place while print_table() reads them.
  // nullptr means the benchmark or the counter was not recorded.
  const double* find(const Source& source) const {
    auto bench = found_.find(source.benchmark);
    if (bench == found_.end()) return nullptr;
    auto value = bench->second.find(source.counter ? source.counter : "time");
    return value == bench->second.end() ? nullptr : &value->second;
  }

  // Small numbers keep two decimals and others are rounded to whole ones: 0.847 gives "0.85" and
  // 212.6 gives "213".
  static std::string format(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value < 10 ? "%.2f" : "%.0f", value);
    return text;
  }

  // Keyed by benchmark name with its suffix, then by "time" or the counter's name.
  std::map<std::string, Values> found_;
  // Applied when a run is stored, so it must be set before the runs are reported. Loaded names
  // keep the suffix they were saved with.
  std::string suffix_;
};

}  // namespace velumo::bench

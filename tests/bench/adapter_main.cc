// The adapters' benchmarks, against the real engine and X server. Run by
// velumo_bench, which keeps its own process free of the engine while it
// measures whole processes; the medians go to the file named by
// VELUMO_BENCH_RESULTS.
#include <cstdlib>

#include "platform/gtk/gtk_widget_host.h"
#include "tests/bench/summary.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (!velumo::gtk::GtkWidgetHost::init_toolkit()) return 1;
  velumo::bench::Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  if (const char* results = std::getenv("VELUMO_BENCH_RESULTS")) summary.save(results);
  benchmark::Shutdown();
  return 0;
}

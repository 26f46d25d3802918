// The adapters' benchmarks, against the real engine and X server. Run by
// velumo_bench, which keeps its own process free of the engine while it
// measures whole processes; the medians go to the file named by
// VELUMO_BENCH_RESULTS, named for the desktop scale when it is not 1
// (GDK_SCALE=2: "BM_ShapeUpdateNormalWindow@scale2").
#include <cstdlib>
#include <string>

#include "platform/gtk/display_choice.h"
#include "platform/gtk/gtk_widget_host.h"
#include "tests/bench/summary.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (!velumo::gtk::open_display()) return 1;
  velumo::bench::Summary summary;
  if (const int scale = velumo::gtk::GtkWidgetHost::scale(); scale != 1)
    summary.set_name_suffix("@scale" + std::to_string(scale));
  benchmark::RunSpecifiedBenchmarks(&summary);
  if (const char* results = std::getenv("VELUMO_BENCH_RESULTS")) summary.save(results);
  benchmark::Shutdown();
  return 0;
}

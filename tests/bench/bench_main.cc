// Runs every benchmark of the project and ends with one table. The adapters'
// benchmarks run first in a process of their own (velumo_adapter_bench):
// they load the web engine and its graphics libraries, and a measuring
// process that kept those mapped would share their pages with the programs it
// measures, making every PSS figure smaller than it is. This process loads no
// engine; it measures the whole program against the baseline.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/bench/summary.h"

extern char** environ;

namespace {

// Runs the adapters' benchmarks with our arguments; false when they fail.
bool run_adapter_benchmarks(const std::vector<char*>& arguments, const std::string& results) {
  setenv("VELUMO_BENCH_RESULTS", results.c_str(), 1);
  std::vector<char*> argv{const_cast<char*>(VELUMO_ADAPTER_BENCH)};
  argv.insert(argv.end(), arguments.begin() + 1, arguments.end());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, VELUMO_ADAPTER_BENCH, nullptr, nullptr, argv.data(), environ);
  unsetenv("VELUMO_BENCH_RESULTS");
  if (spawned != 0) {
    std::fprintf(stderr, "velumo_bench: starting %s: %s\n", VELUMO_ADAPTER_BENCH,
                 std::strerror(spawned));
    return false;
  }
  int status = 0;
  pid_t waited = 0;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<char*> arguments(argv, argv + argc);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  char directory[] = "/tmp/velumo-bench-XXXXXX";
  if (!mkdtemp(directory)) return 1;
  const std::string results = std::string(directory) + "/adapters.tsv";
  const bool adapters_ran = run_adapter_benchmarks(arguments, results);
  velumo::bench::Summary summary;
  summary.load(results);
  // Figures of runs made before this one (scripts/bench: at desktop scale 2).
  if (const char* more = std::getenv("VELUMO_BENCH_MORE_RESULTS")) summary.load(more);
  std::remove(results.c_str());
  rmdir(directory);
  benchmark::RunSpecifiedBenchmarks(&summary);
  summary.print_table();
  benchmark::Shutdown();
  if (!adapters_ran) std::fprintf(stderr, "velumo_bench: the adapters' benchmarks failed\n");
  return adapters_ran ? 0 : 1;
}

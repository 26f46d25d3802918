/*
 * Reads facts about processes from Linux's /proc at the moment of each call and keeps nothing
 * between calls. A process whose entry is gone causes no exception: the result is then the pid
 * alone, an empty list or string, 0 seconds or -1 MiB. CPU time comes from the process's clock
 * first and from /proc only if that fails.
 */
#include "tests/support/process_stats.h"

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace velumo::testing {

std::vector<pid_t> process_tree(pid_t pid) {
  std::vector<pid_t> found{pid};
  DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (!tasks) return found;
  while (dirent* task = readdir(tasks)) {
    // The kernel lists children per thread, so each task is read. The "." and ".." entries lead to
    // no children file, and their streams yield nothing.
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + task->d_name + "/children");
    for (pid_t child; children >> child;) {
      // Adds the child's whole subtree before the next child: if 10 has children 11 and 13, and 11
      // has 12, the result is 10, 11, 12, 13.
      for (pid_t below : process_tree(child)) found.push_back(below);
    }
  }
  closedir(tasks);
  return found;
}

std::vector<std::string> gl_driver_libraries(pid_t pid) {
  static constexpr std::string_view kMarks[] = {"_mesa.so", "_dri.so", "libLLVM", "libgallium"};
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  // A library is usually mapped in several segments, one line each; the set reduces them to one
  // name and sorts.
  std::set<std::string> found;
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.rfind('/');
    // Anonymous memory and entries such as [heap] have no path.
    if (slash == std::string::npos) continue;
    const std::string name = line.substr(slash + 1);
    for (std::string_view mark : kMarks) {
      if (name.find(mark) != std::string::npos) found.insert(name);
    }
  }
  return {found.begin(), found.end()};
}

std::string command_name(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

double cpu_seconds(pid_t pid) {
  // The process's CPU clock counts in nanoseconds, its exited threads too;
  // /proc/PID/stat rounds to clock ticks of 10 ms, which over a minute of an
  // idle program is a tenth of what it measures.
  clockid_t clock = 0;
  timespec used{};
  if (clock_getcpuclockid(pid, &clock) == 0 && clock_gettime(clock, &used) == 0)
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself hold spaces or ')', so only the last ')'
  // marks its end. Skipping two characters, ") ", leaves the state field first.
  const auto name_end = text.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(text.substr(name_end + 2));
  std::string field;
  double ticks = 0;
  // Fields 14 and 15 are utime and stime; the list here starts at field 3.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::strtod(field.c_str(), nullptr);
  }
  // At 100 ticks a second, 250 ticks give 2.5 seconds.
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long peak_mib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The value is in kB and the division rounds down: 205000 kB gives 200 MiB.
    if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10) / 1024;
  }
  return -1;
}

}  // namespace velumo::testing

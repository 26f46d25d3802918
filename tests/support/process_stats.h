// What /proc says about a process and the processes below it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velumo::testing {

/// `pid` and every process below it, parents before their children.
std::vector<pid_t> process_tree(pid_t pid);
/// The process's command name (/proc/PID/comm, at most 15 characters).
std::string command_name(pid_t pid);
/// CPU seconds (user and system) the process has used so far.
double cpu_seconds(pid_t pid);
/// The GL driver's libraries the process maps, each named once and sorted:
/// Mesa's (its GL and EGL vendors, its DRI drivers) and the LLVM that its
/// software renderer compiles with.
std::vector<std::string> gl_driver_libraries(pid_t pid);
/// The most memory the process has held (VmHWM), in MiB; -1 when unknown.
long peak_mib(pid_t pid);

}  // namespace velumo::testing

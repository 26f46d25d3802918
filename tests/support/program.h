// A program under test, run as its own process with its stderr kept.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace velumo::testing {

class Program {
 public:
  /// Starts `path` with `arguments`, in this process's environment less the
  /// variables named in `unset`; its stderr goes to a file of its own, its
  /// stdout to `stdout_path` (or nowhere).
  explicit Program(const std::string& path, const std::vector<std::string>& unset = {},
                   const std::vector<std::string>& arguments = {},
                   const std::string& stdout_path = "");
  /// Kills the program if it still runs.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  /// The process id.
  pid_t pid() const { return pid_; }
  /// Whether it still runs (the main loop is not pumped).
  bool running();
  /// Pumps the main loop until it ends or `timeout` passes; its exit status,
  /// or nothing when it still runs (or died of a signal: -signal).
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  /// Asks it to end (SIGTERM).
  void terminate();
  /// What it has written to stderr so far.
  std::string stderr_text() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string stderr_path_;
};

}  // namespace velumo::testing

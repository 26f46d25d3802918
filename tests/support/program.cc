/*
 * Starts a child process with a filtered environment and redirected standard streams, then follows
 * it until its exit is collected. running() polls for the exit and stores it in status_;
 * wait_exit, terminate and the destructor go through it before they act. The child's stderr lands
 * in a temporary file that can be read while it runs and is removed with the object.
 */
#include "tests/support/program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "tests/support/gui_support.h"

extern char** environ;

namespace velumo::testing {

Program::Program(const std::string& path, const std::vector<std::string>& unset,
                 const std::vector<std::string>& arguments, const std::string& stdout_path) {
  std::vector<char*> environment;
  for (char** variable = environ; *variable; ++variable) {
    bool keep = true;
    // The "=" makes the whole name match: unsetting "DISPLAY" keeps "DISPLAY_MODE=1".
    for (const std::string& name : unset)
      keep = keep && !std::string_view(*variable).starts_with(name + "=");
    if (keep) environment.push_back(*variable);
  }
  environment.push_back(nullptr);
  // mkstemp writes the unique name over the X's, so this must be a writable array.
  char stderr_path[] = "/tmp/velumo-stderr-XXXXXX";
  const int fd = mkstemp(stderr_path);
  if (fd < 0) throw std::runtime_error("cannot make a file for stderr");
  // Only the name is needed from here on; the child opens the file itself as descriptor 2.
  close(fd);
  stderr_path_ = stderr_path;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_path, O_WRONLY | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1,
                                   stdout_path.empty() ? "/dev/null" : stdout_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // posix_spawnp returns the error number instead of setting errno, and searches PATH when `path`
  // has no slash.
  const int error =
      posix_spawnp(&pid_, path.c_str(), &actions, nullptr, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error) throw std::runtime_error("cannot start " + path);
}

Program::~Program() {
  if (running()) {
    kill(pid_, SIGKILL);
    // SIGKILL alone would leave a zombie; this wait collects it.
    waitpid(pid_, nullptr, 0);
  }
  unlink(stderr_path_.c_str());
}

bool Program::running() {
  // Once the exit is collected the system may give the pid to another process, so it must not be
  // waited for or signalled again.
  if (status_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // An exit with code 3 is stored as 3, a death by SIGKILL as -9.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return false;
}

std::optional<int> Program::wait_exit(std::chrono::milliseconds timeout) {
  pump_until([&] { return !running(); }, timeout);
  // running() fills this in during the wait; it stays empty if the time runs out first.
  return status_;
}

void Program::terminate() {
  if (running()) kill(pid_, SIGTERM);
}

std::string Program::stderr_text() const {
  std::ifstream file(stderr_path_);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace velumo::testing

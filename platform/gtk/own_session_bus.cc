#include "platform/gtk/own_session_bus.h"

#include <gio/gunixinputstream.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>

#include "platform/gtk/bounded_wait.h"
#include "platform/gtk/bus_check.h"

namespace velumo::gtk {
namespace {

using Clock = std::chrono::steady_clock;

// How long the daemon may take to end when asked, before it is killed.
constexpr std::chrono::seconds kEndsWithin{2};

// In the daemon's process, between fork and exec: system calls only. The
// kernel ends the daemon when the thread that started it, Velumo's main
// thread, ends.
void end_with_velumo(gpointer parent) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // Velumo may have ended before the daemon asked.
  if (getppid() != static_cast<pid_t>(GPOINTER_TO_INT(parent))) _exit(1);
}

// The first line read from `fd` before `deadline`; nothing when the writer
// ends or the deadline passes first.
std::string first_line(int fd, Clock::time_point deadline) {
  std::string text;
  for (;;) {
    if (const std::size_t end = text.find('\n'); end != std::string::npos)
      return text.substr(0, end);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return {};
    pollfd readable{.fd = fd, .events = POLLIN, .revents = 0};
    if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

struct Waited {
  bool done = false;
  bool ended = false;
};

void on_waited(GObject* daemon, GAsyncResult* result, gpointer data) {
  auto* waited = static_cast<Waited*>(data);
  GError* raw_error = nullptr;
  waited->ended = g_subprocess_wait_finish(G_SUBPROCESS(daemon), result, &raw_error);
  const glib::GErrorPtr error(raw_error);
  waited->done = true;
}

// Whether `daemon` ends within `limit`.
bool ends_within(GSubprocess* daemon, std::chrono::seconds limit) {
  Waited waited;
  wait_bounded(limit, waited.done, [&](GCancellable* cancellable) {
    g_subprocess_wait_async(daemon, cancellable, on_waited, &waited);
  });
  return waited.ended;
}

}  // namespace

OwnSessionBus::OwnSessionBus() {
  const glib::GObjectPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE)));
  // What the bus starts is told its address by the bus; not the one that
  // could not be reached.
  g_subprocess_launcher_unsetenv(launcher.get(), "DBUS_SESSION_BUS_ADDRESS");
  g_subprocess_launcher_set_child_setup(launcher.get(), end_with_velumo,
                                        GINT_TO_POINTER(getpid()), nullptr);
  GError* raw_error = nullptr;
  daemon_.reset(g_subprocess_launcher_spawn(launcher.get(), &raw_error, "dbus-daemon", "--session",
                                            "--nofork", "--nopidfile", "--print-address=1",
                                            nullptr));
  const glib::GErrorPtr error(raw_error);  // not installed: the caller says what is lost
  if (!daemon_) return;
  const int out = g_unix_input_stream_get_fd(
      G_UNIX_INPUT_STREAM(g_subprocess_get_stdout_pipe(daemon_.get())));
  address_ = first_line(out, Clock::now() + kBusAnswersWithin);
  if (address_.empty()) end();
}

OwnSessionBus::~OwnSessionBus() { end(); }

void OwnSessionBus::end() {
  if (!daemon_) return;
  g_subprocess_send_signal(daemon_.get(), SIGTERM);
  if (!ends_within(daemon_.get(), kEndsWithin)) {
    g_subprocess_force_exit(daemon_.get());
    g_subprocess_wait(daemon_.get(), nullptr, nullptr);
  }
  daemon_.reset();
}

}  // namespace velumo::gtk

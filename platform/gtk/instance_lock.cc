#include "platform/gtk/instance_lock.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/error.h"
#include "platform/rules/report.h"
#include "platform/rules/translate.h"

namespace velumo::gtk {
namespace {

/// The private fallback folder: made 0700 if missing, and refused unless it
/// is a real folder of ours that no one else may enter.
Text private_tmp_dir() {
  const Text dir = "/tmp/velumo-" + std::to_string(getuid());
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) throw system_error(dir, errno);
  struct stat status {};
  if (lstat(dir.c_str(), &status) != 0) throw system_error(dir, errno);
  if (!S_ISDIR(status.st_mode) || status.st_uid != getuid() || (status.st_mode & 077) != 0) {
    throw Error(dir, tr("not a private folder of this user"));
  }
  return dir;
}

/// The property `name` of `window` as 32-bit values.
std::vector<unsigned long> cardinals(Display* display, Window window, const char* name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type,
                         &actual, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

/// The windows a user may see: the managed ones (_NET_CLIENT_LIST, minimised
/// ones too) or, with no window manager, the root's children that show.
/// Hidden windows with Velumo's title and process, such as the toolkit's
/// client leader, are never among them.
std::vector<Window> top_level_windows(Display* display) {
  const Window root = DefaultRootWindow(display);
  std::vector<unsigned long> managed = cardinals(display, root, "_NET_CLIENT_LIST", XA_WINDOW);
  if (!managed.empty()) return {managed.begin(), managed.end()};
  Window root_return = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<Window> windows;
  XQueryTree(display, root, &root_return, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable) {
      windows.push_back(children[i]);
    }
  }
  if (children) XFree(children);
  return windows;
}

/// Whether `window` is the window of process `pid` captioned `caption`.
bool is_velumo_window(Display* display, Window window, pid_t pid, const Text& caption) {
  const std::vector<unsigned long> owner = cardinals(display, window, "_NET_WM_PID", XA_CARDINAL);
  if (owner.empty() || owner.front() != static_cast<unsigned long>(pid)) return false;
  char* name = nullptr;
  const bool titled = XFetchName(display, window, &name) && name && caption == name;
  if (name) XFree(name);
  return titled;
}

/// Raises `window` and asks the window manager to activate it, as a pager does.
void raise(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: no focus-stealing prevention
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XRaiseWindow(display, window);
  XSync(display, False);
}

/// Finds and raises the window of `pid` captioned `caption`; false when it is
/// not there (yet).
bool raise_window_of(pid_t pid, const Text& caption) {
  GdkDisplay* gdk = gdk_display_get_default();
  Display* display = GDK_DISPLAY_XDISPLAY(gdk);
  gdk_x11_display_error_trap_push(gdk);  // a window may go while we look
  bool found = false;
  for (Window window : top_level_windows(display)) {
    if (!found && is_velumo_window(display, window, pid, caption)) {
      raise(display, window);
      found = true;
    }
  }
  gdk_x11_display_error_trap_pop_ignored(gdk);
  return found;
}

}  // namespace

Text runtime_dir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return runtime;
  return private_tmp_dir();
}

Text lock_name(TextView display) {
  const std::size_t colon = display.rfind(':');
  if (colon != TextView::npos) {
    const std::size_t dot = display.find('.', colon);
    if (dot != TextView::npos) display = display.substr(0, dot);
  }
  Text name = "velumo-";
  for (char c : display) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       c == '.' || c == '-';
    name += plain ? c : '_';
  }
  return name + ".lock";
}

InstanceLock::InstanceLock() {
  try {
    const char* display = gdk_display_get_name(gdk_display_get_default());
    path_ = runtime_dir() + "/" + lock_name(display ? display : "");
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) throw system_error(path_, errno);
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) throw system_error(path_, errno);
      held_ = false;
      return;
    }
    const Text pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd_, 0) != 0 || pwrite(fd_, pid.data(), pid.size(), 0) < 0) {
      throw system_error(path_, errno);
    }
  } catch (const Error& error) {
    // TRANSLATORS: {0} is the lock file or its folder, {1} what went wrong with it.
    report(fill(tr("{0}: {1}; more than one Velumo may start"), {error.action(), error.reason()}));
    held_ = true;
  }
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

pid_t InstanceLock::holder() const {
  char text[32] = {};
  if (pread(fd_, text, sizeof text - 1, 0) <= 0) return -1;
  const long pid = std::strtol(text, nullptr, 10);
  return pid > 0 ? static_cast<pid_t>(pid) : -1;
}

int hand_over(const InstanceLock& lock, const SecondStart& texts,
              std::chrono::milliseconds timeout) {
  // Wayland lets no program raise another's window.
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
    std::printf("%s\n", texts.not_raised.c_str());
    return 0;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool raised = false;
  while (!raised && std::chrono::steady_clock::now() < deadline) {
    const pid_t pid = lock.holder();
    raised = pid > 0 && raise_window_of(pid, texts.caption);
    if (!raised) g_usleep(50 * 1000);  // the first Velumo is still opening its window
  }
  std::printf("%s\n", (raised ? texts.raised : texts.no_window).c_str());
  return 0;
}

}  // namespace velumo::gtk

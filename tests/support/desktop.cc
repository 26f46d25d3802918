/*
 * Starts one desktop on the X display and takes it down again. The constructor leaves the bare X
 * server alone, hands Weston to its own class, and for the other four starts a child process and
 * picks a condition that tells when it is ready. It then pumps the main loop until that condition
 * holds, the process ends or the time is up, and throws in the last two cases. At most one of
 * process_ and weston_ is set, and the destructor and accessors go by which.
 */
#include "tests/support/desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace velumo::testing {
namespace {

// The name is passed to the compositor, looked for in the runtime folder and returned by socket(),
// so all three must use the same constant.
constexpr char kMutterSocket[] = "velumo-test-mutter";
constexpr char kKwinSocket[] = "velumo-test-kwin";
constexpr std::uint32_t kWestonBackground = 0x202020;
constexpr auto kReadyWithin = std::chrono::seconds(60);

// The window a window property of type WINDOW names, or 0.
Window window_property(Display* display, Window window, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window value = 0;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data) {
    // Xlib hands out format 32 items as longs, which is the size of a Window. A property of
    // another type comes back with a count of 0 and leaves the value at 0.
    if (format == 32 && count == 1) value = *reinterpret_cast<Window*>(data);
    XFree(data);
  }
  return value;
}

// Whether a window manager has taken the screen: the root names its check
// window, and the check window names itself.
bool window_manager_running(Display* display) {
  const Window root = DefaultRootWindow(display);
  // A window manager that died can leave its property on the root. The id then names a window that
  // is gone or does not name itself, so the second read tells a live manager from a leftover.
  const Window check = window_property(display, root, "_NET_SUPPORTING_WM_CHECK");
  return check && window_property(display, check, "_NET_SUPPORTING_WM_CHECK") == check;
}

bool compositing(Display* display) {
  return XGetSelectionOwner(display, XInternAtom(display, "_NET_WM_CM_S0", False)) != None;
}

// Whether a window of `width` x `height` is mapped on the root: a nested
// compositor's output.
bool output_window_shown(Display* display, int width, int height) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return false;
  bool shown = false;
  for (unsigned i = 0; i < count && !shown; ++i) {
    XWindowAttributes attributes;
    // A window may vanish between the tree query and this call; it is then passed over. The size
    // must match exactly.
    if (XGetWindowAttributes(display, children[i], &attributes))
      shown = attributes.map_state == IsViewable && attributes.width == width &&
              attributes.height == height;
  }
  if (children) XFree(children);
  return shown;
}

std::string runtime_dir() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!dir) throw std::runtime_error("a Wayland desktop needs XDG_RUNTIME_DIR");
  return dir;
}

}  // namespace

std::string desktop_name(DesktopKind kind) {
  switch (kind) {
    case DesktopKind::bare_x: return "BareX";
    case DesktopKind::gnome_x11: return "GnomeX11";
    case DesktopKind::plasma_x11: return "PlasmaX11";
    case DesktopKind::gnome_wayland: return "GnomeWayland";
    case DesktopKind::plasma_wayland: return "PlasmaWayland";
    case DesktopKind::weston: return "Weston";
  }
  return "?";
}

Desktop::Desktop(DesktopKind kind, int width, int height) : kind_(kind) {
  if (kind == DesktopKind::bare_x) return;
  if (kind == DesktopKind::weston) {
    weston_.emplace(width, height, kWestonBackground);
    return;
  }
  // Made before any check runs: its constructor installs the error handler that lets
  // window_property ask about a vanished window without ending the test. It outlives the ready
  // conditions, which hold its bare Display pointer.
  XProbe probe;
  Display* display = probe.display();
  std::function<bool()> ready;
  switch (kind) {
    case DesktopKind::gnome_x11:
      process_.emplace("mutter", std::vector<std::string>{"WAYLAND_DISPLAY"},
                       std::vector<std::string>{"--x11", "--replace"});
      ready = [display] { return window_manager_running(display) && compositing(display); };
      break;
    case DesktopKind::plasma_x11: {
      // Breeze, Plasma's own decoration, as a user's Plasma has it.
      const std::string config = config_.path().string();
      std::ofstream(config_.file("kwinrc"))
          << "[org.kde.kdecoration2]\nlibrary=org.kde.breeze\ntheme=Breeze\n";
      // Must come before the process starts, as must the kwinrc above, whose temporary stream is
      // closed at the end of its statement.
      setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      process_.emplace("kwin_x11", std::vector<std::string>{"WAYLAND_DISPLAY"},
                       std::vector<std::string>{"--replace"});
      ready = [display] { return window_manager_running(display); };
      break;
    }
    case DesktopKind::gnome_wayland: {
      const std::string modes = std::to_string(width) + "x" + std::to_string(height);
      setenv("MUTTER_DEBUG_DUMMY_MODE_SPECS", modes.c_str(), 1);
      process_.emplace("mutter", std::vector<std::string>{"WAYLAND_DISPLAY", "WAYLAND_SOCKET"},
                       std::vector<std::string>{"--nested", "--wayland", "--no-x11",
                                                std::string("--wayland-display=") + kMutterSocket});
      const std::filesystem::path socket = std::filesystem::path(runtime_dir()) / kMutterSocket;
      // Captures by copy, because the socket path is local to this block and the condition is
      // called after the switch. The socket file alone does not show that the output is on the
      // screen, so both are asked for.
      ready = [=] {
        return std::filesystem::exists(socket) && output_window_shown(display, width, height);
      };
      break;
    }
    case DesktopKind::plasma_wayland: {
      // Debian's kwin_wayland carries a file capability (CAP_SYS_RESOURCE,
      // to raise its own limits) that a container's bounding set may refuse
      // to exec. A copy has none and runs the same; it keeps the name, as
      // KWin's built-in Qt platform plugin does not load in a program of
      // another name.
      const std::string copy = config_.file("kwin_wayland");
      std::filesystem::copy_file("/usr/bin/kwin_wayland", copy);
      const char* x_display = std::getenv("DISPLAY");
      process_.emplace(copy, std::vector<std::string>{"WAYLAND_DISPLAY", "WAYLAND_SOCKET"},
                       std::vector<std::string>{"--x11-display", x_display ? x_display : "",
                                                "--socket", kKwinSocket, "--width",
                                                std::to_string(width), "--height",
                                                std::to_string(height)});
      const std::filesystem::path socket = std::filesystem::path(runtime_dir()) / kKwinSocket;
      ready = [=] {
        return std::filesystem::exists(socket) && output_window_shown(display, width, height);
      };
      break;
    }
    // Both returned above, so ready is set by the time it is called below.
    case DesktopKind::bare_x:
    case DesktopKind::weston: break;
  }
  const bool up = pump_until([&] { return !process_->running() || ready(); }, kReadyWithin);
  // The wait also ends with true when the process dies, so running() is asked again to tell that
  // from success.
  if (!up || !process_->running())
    throw std::runtime_error(desktop_name(kind) + " did not start:\n" + process_->stderr_text());
}

// Runs before the members are destroyed, so the folder in config_ is still there while the process
// shuts down. A Weston is left to its own destructor.
Desktop::~Desktop() {
  if (!process_) return;
  process_->terminate();
  process_->wait_exit(std::chrono::seconds(10));
}

// Meant for the Wayland kinds: the X11 kinds and the bare server also get the mutter name here,
// though they serve no such socket.
std::string Desktop::socket() const {
  if (weston_) return weston_->socket();
  return kind_ == DesktopKind::plasma_wayland ? kKwinSocket : kMutterSocket;
}

std::string Desktop::stderr_text() const {
  if (weston_) return weston_->stderr_text();
  return process_ ? process_->stderr_text() : "";
}

}  // namespace velumo::testing

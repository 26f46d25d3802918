#include "platform/gtk/display_choice.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/rules/report.h"
#include "platform/rules/translate.h"

namespace velumo::gtk {
namespace {

// Whether the Wayland compositor that GDK would connect to takes a
// connection: its socket `name` (or wayland-0) in the runtime folder, or
// the one an absolute name gives; a connection handed over in WAYLAND_SOCKET
// is taken as it is.
bool wayland_answers(const char* name) {
  const char* handed_over = std::getenv("WAYLAND_SOCKET");
  if (handed_over && *handed_over) return true;
  std::string path = name && *name ? name : "wayland-0";
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    path = std::string(runtime) + "/" + path;
  }
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_fd < 0) return false;
  const bool answered =
      connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(socket_fd);
  return answered;
}

bool x11_answers(const char*) {
  Display* display = XOpenDisplay(nullptr);
  if (display) XCloseDisplay(display);
  return display != nullptr;
}

// The displays GDK may open, in the order it tries them.
struct DisplayKind {
  const char* backend;  // GDK's name
  const char* name;     // the user's
  const char* variable;
  const char* otherwise;               // what GDK opens when the variable is not set
  bool (*answers)(const char* value);  // whether one answers, for the variable's value
};
constexpr DisplayKind kDisplayKinds[] = {
    {"wayland", "Wayland", "WAYLAND_DISPLAY", "wayland-0", wayland_answers},
    {"x11", "X11", "DISPLAY", nullptr, x11_answers},
};

// Whether GDK_BACKEND's list `backends` (or its absence) lets GDK try `backend`.
bool tries(const char* backends, std::string_view backend) {
  if (!backends) return true;
  std::string_view rest = backends;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    if (item == "*" || item == backend) return true;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return false;
}

}  // namespace

std::string displays_tried(const char* backends,
                           const std::function<const char*(const char*)>& variable) {
  std::string tried;
  for (const DisplayKind& kind : kDisplayKinds) {
    if (!tries(backends, kind.backend)) continue;
    const char* value = variable(kind.variable);
    std::string one;
    if (value && *value) {
      one = std::string(kind.name) + " \"" + value + "\"";
    } else if (kind.otherwise) {
      // TRANSLATORS: {0} is Wayland or X11, {1} the display it opens by
      // default, {2} the environment variable that would name another.
      one = fill(tr("{0} \"{1}\" ({2} is not set)"), {kind.name, kind.otherwise, kind.variable});
    } else {
      // TRANSLATORS: {0} is Wayland or X11, {1} the environment variable that names its display.
      one = fill(tr("{0} ({1} is not set)"), {kind.name, kind.variable});
    }
    // TRANSLATORS: the two displays tried, Wayland's and X11's.
    tried = tried.empty() ? one : fill(tr("{0} and {1}"), {tried, one});
  }
  if (tried.empty())
    return fill(tr("GDK_BACKEND \"{0}\" names neither Wayland nor X11"), {backends});
  // TRANSLATORS: {0} lists the displays tried, as "Wayland "wayland-0" and X11 ":1"".
  return fill(tr("tried {0}"), {tried});
}

namespace {

void say_no_display() {
  const std::string tried = displays_tried(std::getenv("GDK_BACKEND"),
                                           [](const char* name) { return std::getenv(name); });
  report(fill(tr("cannot open a display: {0}"), {tried}));
}

}  // namespace

bool display_answers() {
  const char* backends = std::getenv("GDK_BACKEND");
  for (const DisplayKind& kind : kDisplayKinds) {
    if (tries(backends, kind.backend) && kind.answers(std::getenv(kind.variable))) return true;
  }
  say_no_display();
  return false;
}

bool on_wayland() { return GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()); }

bool open_display() {
  gdk_set_allowed_backends("wayland,x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    say_no_display();
    return false;
  }
  if (on_wayland()) {
    report(
        tr("moving the pointer: this Wayland desktop lets no program move it; "
           "the pointer stays where the user puts it"));
    return true;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), &event_base,
                           &error_base, &major, &minor)) {
    report(tr("the X server has no XTEST extension: the pointer stays where it is"));
  }
  return true;
}

}  // namespace velumo::gtk

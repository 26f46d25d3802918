#include "platform/gtk/accessibility_bus.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gio/gio.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/bus_check.h"
#include "platform/rules/report.h"
#include "platform/rules/translate.h"

namespace velumo::gtk {
namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// GDK tries Wayland first when it may: on such a desktop the X display, if
// any, is Xwayland's and nobody reads the property there.
bool on_x11() {
  const char* backend = std::getenv("GDK_BACKEND");
  if (backend && std::string(backend).starts_with("x11")) return set("DISPLAY");
  return set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

std::string x_root_property() {
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return {};
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom name = XInternAtom(display.get(), "AT_SPI_BUS", False);
  XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), name, 0, 8192, False,
                     XA_STRING, &type, &format, &count, &after, &data);
  std::string address;
  if (data && type == XA_STRING && format == 8)
    address.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return address;
}

// What org.a11y.Bus on the session bus answers; nothing when there is no
// session bus or no such service. (GTK and the engine ask the same bus, and
// would start it, as D-Bus does, when the session names none.)
std::string asked_of_the_session_bus() {
  GError* raw_error = nullptr;
  const glib::GObjectPtr<GDBusConnection> session(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  const glib::GErrorPtr error(raw_error);
  if (!session) return {};
  raw_error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
      G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &raw_error);
  const glib::GErrorPtr call_error(raw_error);
  if (!reply) return {};
  const char* address = nullptr;
  g_variant_get(reply, "(&s)", &address);
  std::string found = address ? address : "";
  g_variant_unref(reply);
  return found;
}

std::string accessibility_bus_address(bool ask_the_session_bus) {
  if (set("AT_SPI_BUS_ADDRESS")) return std::getenv("AT_SPI_BUS_ADDRESS");
  if (on_x11()) {
    if (std::string address = x_root_property(); !address.empty()) return address;
  }
  return ask_the_session_bus ? asked_of_the_session_bus() : std::string();
}

void turn_accessibility_off() {
  setenv("NO_AT_BRIDGE", "1", 1);
  // The engine's sandbox hands its D-Bus proxy the folder of the bus it is
  // given: an abstract address has none, and with the web processes told of
  // no bus, nothing ever connects to it.
  setenv("AT_SPI_BUS_ADDRESS", "unix:abstract=velumo-no-accessibility-bus", 1);
  setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 1);
}

}  // namespace

void leave_out_an_unreachable_accessibility_bus(bool session_bus_there) {
  const std::string address = accessibility_bus_address(session_bus_there);
  if (address.empty()) {
    // With no session bus, GTK and the engine would look for one in vain
    // (GTK's bridge through D-Bus's own fallbacks, the engine's pages at a
    // proxy it never starts); there is nothing to lose.
    if (!session_bus_there) turn_accessibility_off();
    return;
  }
  if (const std::optional<std::string> why = why_unreachable(address)) {
    // TRANSLATORS: {0} is the bus's address, {1} why it could not be reached.
    report(fill(tr("connecting to the accessibility bus {0}: {1}; the pages run without "
                   "accessibility"),
                {shown_address(address), *why}));
    turn_accessibility_off();
  }
}

}  // namespace velumo::gtk

#include "platform/gtk/session_bus.h"

#include <gio/gio.h>

#include <cstdlib>
#include <string>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/bus_check.h"
#include "platform/rules/report.h"
#include "platform/rules/translate.h"

namespace velumo::gtk {
namespace {

// The bus GLib takes when the session names none, before it would start one
// with dbus-launch.
std::string bus_in_the_runtime_folder() {
  const glib::GCharPtr path(g_build_filename(g_get_user_runtime_dir(), "bus", nullptr));
  const glib::GCharPtr escaped(g_dbus_address_escape_value(path.get()));
  return std::string("unix:path=") + escaped.get();
}

// The one line that says which bus could not be reached, and what the
// pages run on instead.
void say_unreachable(const std::string& address, const std::string& why, bool on_their_own) {
  const char* line =
      on_their_own
          // TRANSLATORS: {0} is the bus's address, {1} why it could not be reached.
          ? tr_noop(
                "connecting to the session bus {0}: {1}; the pages run on a session bus of "
                "their own: no media controls")
          : tr_noop(
                "connecting to the session bus {0}: {1}; the pages run without the session "
                "bus: no media controls");
  report(fill(tr(line), {shown_address(address), why}));
}

}  // namespace

PagesSessionBus::PagesSessionBus() {
  const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  std::string address;
  if (named && *named) {
    address = named;
  } else {
    // GLib would take an empty one as the address.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    address = bus_in_the_runtime_folder();
  }
  const std::optional<std::string> why = why_unreachable(address);
  if (!why) {
    // The engine's sandbox proxies a session bus only when this variable
    // names it: its pages, which do not see the runtime folder, would
    // otherwise try dbus-launch.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return;
  }
  own_.emplace();
  if (!own_->address().empty()) {
    setenv("DBUS_SESSION_BUS_ADDRESS", own_->address().c_str(), 1);
    say_unreachable(address, *why, true);
    return;
  }
  own_.reset();
  say_unreachable(address, *why, false);
  // The engine proxies the session bus for its sandboxed pages only when
  // this variable names one; any text it names, even one that is no
  // address, it hands to a proxy that every page then fails to reach.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  there_ = false;
}

}  // namespace velumo::gtk

#include "platform/gtk/session_bus.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/gtk/bus_check.h"

namespace velumo::gtk {

bool leave_out_an_unreachable_session_bus() {
  const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!named || !*named) return true;
  const std::string address = named;
  const std::optional<std::string> why = why_unreachable(address);
  if (!why) return true;
  std::fprintf(stderr,
               "velumo: connecting to the session bus %s: %s; the pages run without the session "
               "bus: no media controls\n",
               shown_address(address).c_str(), why->c_str());
  // The engine proxies the session bus for its sandboxed pages only when
  // this variable names one; any text it names, even one that is no
  // address, it hands to a proxy that every page then fails to reach.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  return false;
}

}  // namespace velumo::gtk

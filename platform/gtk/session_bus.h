// The session's D-Bus session bus, checked before GTK and the engine start.
// DBUS_SESSION_BUS_ADDRESS can name a bus that is gone (its folder or its
// socket removed, a session that ended badly), one that refuses connections
// or never answers, or text that is no address at all. The engine's sandbox
// then ends the whole program: it hands its D-Bus proxy the bus's folder,
// and ends everything when the proxy cannot start. A session that names no
// bus leaves GLib to look at $XDG_RUNTIME_DIR/bus and then to start one with
// dbus-launch; the engine's pages, whose sandbox shows them a session bus
// only when the variable names one, try dbus-launch either way, and warn
// when it is not installed. So Velumo names the bus that answers, and for
// one that cannot be reached runs its pages on a session bus of its own
// (own_session_bus.h) and says so once: the radio then has no entry in the
// desktop's media controls. When that bus does not start either, the pages
// run without a session bus, as the same one line says.
//
// Handles: the bus GLib would take (DBUS_SESSION_BUS_ADDRESS, an empty one
// as none, else $XDG_RUNTIME_DIR/bus; never dbus-launch), whether it answers
// (bus_check.h), and the bus of Velumo's own, which lives as long as this
// object.
// Not handled: a bus that dies while Velumo runs; media controls on a bus
// of Velumo's own, which the desktop does not watch.
#pragma once

#include <optional>

#include "platform/gtk/own_session_bus.h"

namespace velumo::gtk {

class PagesSessionBus {
 public:
  /// Connects once to the session bus that GLib and the engine would use,
  /// and names it in DBUS_SESSION_BUS_ADDRESS. When it cannot be reached, starts a bus of Velumo's own and names it in
  /// DBUS_SESSION_BUS_ADDRESS; when that does not start, removes the
  /// variable, and the engine's sandbox then starts no proxy for a session
  /// bus. Either way says so in one line. Call it in main once a display
  /// answers and before GTK starts, while no other thread reads the
  /// environment.
  PagesSessionBus();
  PagesSessionBus(const PagesSessionBus&) = delete;
  PagesSessionBus& operator=(const PagesSessionBus&) = delete;

  /// Whether a session bus may be asked: the session's, or Velumo's own.
  bool there() const { return there_; }

 private:
  std::optional<OwnSessionBus> own_;
  bool there_ = true;
};

}  // namespace velumo::gtk

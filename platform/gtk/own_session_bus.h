// A session bus of Velumo's own, for its pages when the session's cannot be
// reached: a dbus-daemon with the session's configuration, started as
// dbus-run-session starts one, so that the engine finds the bus it asks for
// and the services that bus starts on demand (the accessibility bus among
// them).
//
// Handles: starting the daemon and waiting for the address it prints (at
// most kBusAnswersWithin); a daemon that is not installed, ends at once or
// says nothing in time (then no bus); ending it when Velumo ends,
// and when Velumo is killed (the kernel ends it then).
// Not handled: a daemon that dies while Velumo runs; the services it started
// (they end when their bus goes).
#pragma once

#include <gio/gio.h>

#include <string>

#include "platform/glib/glib_ptr.h"

namespace velumo::gtk {

class OwnSessionBus {
 public:
  /// Starts the daemon and waits for its address. Its stderr, and that of
  /// what it starts, goes nowhere: it tells of every service it starts.
  OwnSessionBus();
  /// Ends the daemon and waits for it.
  ~OwnSessionBus();
  OwnSessionBus(const OwnSessionBus&) = delete;
  OwnSessionBus& operator=(const OwnSessionBus&) = delete;

  /// The bus's address; empty when it did not start.
  const std::string& address() const { return address_; }

 private:
  void end();

  glib::GObjectPtr<GSubprocess> daemon_;
  std::string address_;
};

}  // namespace velumo::gtk

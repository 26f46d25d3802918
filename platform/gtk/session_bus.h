// The session's D-Bus session bus, checked before GTK and the engine start.
// DBUS_SESSION_BUS_ADDRESS can name a bus that is gone (its folder or its
// socket removed, a session that ended badly), one that refuses connections
// or never answers, or text that is no address at all. The engine's sandbox
// then ends the whole program: it hands its D-Bus proxy the bus's folder,
// and ends everything when the proxy cannot start. Velumo runs its pages
// without the session bus instead, and says so once: the radio then has no
// entry in the desktop's media controls.
//
// Handles: the address in DBUS_SESSION_BUS_ADDRESS and whether the bus
// there answers (bus_check.h).
// Not handled: a session that names no bus (GLib looks for one itself, and
// the engine's sandbox proxies none); a bus that dies while Velumo runs.
#pragma once

namespace velumo::gtk {

/// Connects once to the bus that DBUS_SESSION_BUS_ADDRESS names. When it
/// cannot be reached, says so in one line and removes the variable: the
/// engine's sandbox then starts no proxy for a session bus, and its pages
/// run without one. Returns whether a session bus may still be asked (it
/// answered, or the session names none). Call it in main before GTK starts,
/// while no other thread reads the environment.
bool leave_out_an_unreachable_session_bus();

}  // namespace velumo::gtk

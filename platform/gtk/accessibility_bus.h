// The session's accessibility bus, checked before GTK and the engine start.
// A session bus can outlive the accessibility bus it started (its folder was
// removed, or the desktop's session ended badly), and still hand out that
// bus's address, as may the X root window's AT_SPI_BUS property. GTK then
// warns, and the engine ends the whole program: its sandbox's D-Bus proxy is
// given the dead bus's folder, which no longer exists. Velumo runs its pages
// without accessibility instead, and says so once.
//
// Handles: the address as GTK and the engine find it (AT_SPI_BUS_ADDRESS,
// then on X11 the root window's property, then the session bus's
// org.a11y.Bus), whether the bus answers (bus_check.h), and a session
// without a session bus, where none can be found.
// Not handled: a bus that dies while Velumo runs (GTK and the engine live
// with that on their own).
#pragma once

namespace velumo::gtk {

/// Connects once to the accessibility bus that GTK and the engine would use,
/// asking the session bus for it only when `session_bus_there`. When there
/// is one and it cannot be reached, says so in one line and turns
/// accessibility off for GTK (NO_AT_BRIDGE), for the engine's sandbox proxy
/// (AT_SPI_BUS_ADDRESS, to an address nothing connects to) and for its web
/// processes (WEBKIT_A11Y_BUS_ADDRESS, empty); without a session bus and
/// with no other bus named, turns it off without a word. Call it in main
/// after session_bus.h's check and before GTK starts, while no other thread
/// reads the environment: it sets environment variables.
void leave_out_an_unreachable_accessibility_bus(bool session_bus_there);

}  // namespace velumo::gtk

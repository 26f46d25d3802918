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
// org.a11y.Bus), and whether a connection to it is accepted.
// Not handled: a bus that dies while Velumo runs (GTK and the engine live
// with that on their own).
#pragma once

namespace velumo::gtk {

/// Connects once to the accessibility bus that GTK and the engine would use.
/// When there is one and it cannot be reached, says so in one line and turns
/// accessibility off for GTK (NO_AT_BRIDGE), for the engine's sandbox proxy
/// (AT_SPI_BUS_ADDRESS, to an address nothing connects to) and for its web
/// processes (WEBKIT_A11Y_BUS_ADDRESS, empty). Call it in main before GTK
/// starts, while the process has one thread: it sets environment variables.
void leave_out_an_unreachable_accessibility_bus();

}  // namespace velumo::gtk

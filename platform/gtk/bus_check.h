// Whether a D-Bus bus answers at an address, asked once before GTK and the
// engine start: both the session bus and the accessibility bus are checked
// this way (session_bus.h, accessibility_bus.h).
//
// Handles: an address that does not parse, a folder or socket that is gone,
// a socket nobody listens on, a bus that takes a connection and never
// answers (given up after kBusAnswersWithin), and the address as it is said
// in a line.
// Not handled: a bus that ends after it answered.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace velumo::gtk {

/// How long a bus may take to accept a new connection and answer its hello.
inline constexpr std::chrono::seconds kBusAnswersWithin{5};

/// Connects to the bus at `address` as a client of a message bus, and closes
/// the connection again. Nothing when the bus answered, else why it did not
/// (GLib's reason, or that it did not answer within kBusAnswersWithin).
std::optional<std::string> why_unreachable(const std::string& address);

/// `address` as Velumo says it: without its ",guid=..." and other keys.
std::string shown_address(const std::string& address);

}  // namespace velumo::gtk

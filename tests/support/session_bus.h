// A private D-Bus session bus for one test: a dbus-daemon of its own, whose
// address this process and the programs it starts get in
// DBUS_SESSION_BUS_ADDRESS, and a connection of the test's own to it.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/glib/glib_ptr.h"
#include "tests/support/gui_support.h"
#include "tests/support/program.h"

namespace velumo::testing {

struct GVariantDeleter {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
/// A GVariant whose reference is ours.
using VariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;

class SessionBus {
 public:
  /// Starts the bus and connects to it; throws when it cannot.
  SessionBus();
  /// Stops the bus and puts DBUS_SESSION_BUS_ADDRESS back as it was.
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  /// The test's connection.
  GDBusConnection* connection() const { return connection_.get(); }
  /// The names on the bus that start with `prefix`.
  std::vector<std::string> names(const std::string& prefix);
  /// Calls `method` of `interface` at `path` of `name` and waits for the
  /// answer (at most 10 s); the reply, or nothing with `error` set.
  VariantPtr call(const std::string& name, const std::string& path,
                         const std::string& interface, const std::string& method,
                         GVariant* parameters, std::string* error = nullptr);
  /// The property `property` of `interface` at `path` of `name`, or nothing.
  VariantPtr property(const std::string& name, const std::string& path,
                             const std::string& interface, const std::string& property);

 private:
  TempDir dir_;
  std::optional<std::string> old_address_;
  std::optional<Program> daemon_;
  glib::GObjectPtr<GDBusConnection> connection_;
};

}  // namespace velumo::testing

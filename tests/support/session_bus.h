// The test's connection to its session bus: the private bus each window and
// program test runs on (scripts/with-session-bus), which the programs it
// starts share through DBUS_SESSION_BUS_ADDRESS.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/glib/glib_ptr.h"

namespace velumo::testing {

struct GVariantDeleter {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
/// A GVariant whose reference is ours.
using VariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;

class SessionBus {
 public:
  /// Connects to the bus in DBUS_SESSION_BUS_ADDRESS; throws when there is
  /// none or it does not answer.
  SessionBus();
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
  glib::GObjectPtr<GDBusConnection> connection_;
};

}  // namespace velumo::testing

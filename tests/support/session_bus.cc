/*
 * Holds one D-Bus connection and makes blocking method calls over it. names and property both go
 * through call and unpack the reply tuple, turning a failed call into an empty result. Replies are
 * handed on in VariantPtr, which drops the reference when the caller is done.
 */
#include "tests/support/session_bus.h"

#include <cstdlib>
#include <stdexcept>

namespace velumo::testing {

SessionBus::SessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // An empty address is treated like a missing one.
  if (!address || !*address)
    throw std::runtime_error("no session bus of the test's own: run it under scripts/with-session-bus");
  GError* error = nullptr;
  // This opens a connection of its own instead of GLib's shared one, so the destructor can close
  // it without cutting off other users in the process. The message bus flag makes GLib register
  // with the bus, which must happen before other calls.
  connection_.reset(g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  if (!connection_) {
    const std::string why = error ? error->message : "no reason";
    if (error) g_error_free(error);
    throw std::runtime_error("cannot connect to the session bus: " + why);
  }
}

SessionBus::~SessionBus() { g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr); }

VariantPtr SessionBus::call(const std::string& name, const std::string& path,
                            const std::string& interface, const std::string& method,
                            GVariant* parameters, std::string* error) {
  GError* failure = nullptr;
  // A floating `parameters`, as g_variant_new returns, is consumed by this call, so callers must
  // not release it; null means no arguments. On failure the reply is null, and so is the returned
  // pointer.
  GVariant* reply = g_dbus_connection_call_sync(
      connection_.get(), name.c_str(), path.c_str(), interface.c_str(), method.c_str(),
      parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &failure);
  if (failure) {
    if (error) *error = failure->message;
    g_error_free(failure);
  }
  return VariantPtr(reply);
}

std::vector<std::string> SessionBus::names(const std::string& prefix) {
  std::vector<std::string> found;
  // ListNames also reports unique names such as ":1.5"; an empty prefix lets them through.
  const VariantPtr reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "ListNames", nullptr);
  if (!reply) return found;
  GVariantIter* iter = nullptr;
  const char* name = nullptr;
  g_variant_get(reply.get(), "(as)", &iter);
  // "&s" borrows each string from the reply instead of copying it, so matches are copied into
  // `found` before the reply is released.
  while (g_variant_iter_loop(iter, "&s", &name)) {
    if (std::string(name).starts_with(prefix)) found.emplace_back(name);
  }
  g_variant_iter_free(iter);
  return found;
}

VariantPtr SessionBus::property(const std::string& name, const std::string& path,
                                const std::string& interface, const std::string& property) {
  const VariantPtr reply =
      call(name, path, "org.freedesktop.DBus.Properties", "Get",
           g_variant_new("(ss)", interface.c_str(), property.c_str()));
  if (!reply) return nullptr;
  GVariant* value = nullptr;
  // Get wraps the value in a variant. Unpacking "(v)" yields the inner value with a reference of
  // its own, so it outlives the reply.
  g_variant_get(reply.get(), "(v)", &value);
  return VariantPtr(value);
}

}  // namespace velumo::testing

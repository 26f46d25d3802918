#include "platform/gtk/bus_check.h"

#include <gio/gio.h>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/bounded_wait.h"
#include "platform/rules/translate.h"

namespace velumo::gtk {
namespace {

// What the connection attempt came to.
struct Attempt {
  bool done = false;
  glib::GObjectPtr<GDBusConnection> connection;
  glib::GErrorPtr error;
};

void on_connected(GObject*, GAsyncResult* result, gpointer data) {
  auto* attempt = static_cast<Attempt*>(data);
  GError* raw_error = nullptr;
  attempt->connection.reset(g_dbus_connection_new_for_address_finish(result, &raw_error));
  attempt->error.reset(raw_error);
  attempt->done = true;
}

}  // namespace

std::optional<std::string> why_unreachable(const std::string& address) {
  Attempt attempt;
  const bool late = wait_bounded(kBusAnswersWithin, attempt.done, [&](GCancellable* cancellable) {
    g_dbus_connection_new_for_address(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, on_connected, &attempt);
  });
  if (attempt.connection) {
    g_dbus_connection_close_sync(attempt.connection.get(), nullptr, nullptr);
    return std::nullopt;
  }
  if (late) return fill(tr("no answer within {0} s"), {std::to_string(kBusAnswersWithin.count())});
  return attempt.error ? Text(attempt.error->message) : tr("refused");
}

std::string shown_address(const std::string& address) {
  return address.substr(0, address.find(','));
}

}  // namespace velumo::gtk

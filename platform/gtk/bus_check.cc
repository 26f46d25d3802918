#include "platform/gtk/bus_check.h"

#include <gio/gio.h>

#include <memory>

#include "platform/glib/glib_ptr.h"
#include "platform/rules/translate.h"

namespace velumo::gtk {
namespace {

struct MainContextDeleter {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
struct SourceDeleter {
  void operator()(GSource* source) const {
    g_source_destroy(source);
    g_source_unref(source);
  }
};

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

gboolean on_too_long(gpointer cancellable) {
  g_cancellable_cancel(static_cast<GCancellable*>(cancellable));
  return G_SOURCE_REMOVE;
}

}  // namespace

std::optional<std::string> why_unreachable(const std::string& address) {
  // A context of our own: nothing else runs while we wait, and the answer
  // comes back to this thread.
  const std::unique_ptr<GMainContext, MainContextDeleter> context(g_main_context_new());
  g_main_context_push_thread_default(context.get());
  const glib::GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  const std::unique_ptr<GSource, SourceDeleter> limit(
      g_timeout_source_new_seconds(static_cast<guint>(kBusAnswersWithin.count())));
  g_source_set_callback(limit.get(), on_too_long, cancellable.get(), nullptr);
  g_source_attach(limit.get(), context.get());
  Attempt attempt;
  g_dbus_connection_new_for_address(
      address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancellable.get(), on_connected, &attempt);
  while (!attempt.done) g_main_context_iteration(context.get(), TRUE);
  g_main_context_pop_thread_default(context.get());
  if (attempt.connection) {
    g_dbus_connection_close_sync(attempt.connection.get(), nullptr, nullptr);
    return std::nullopt;
  }
  if (g_cancellable_is_cancelled(cancellable.get()))
    return fill(tr("no answer within {0} s"), {std::to_string(kBusAnswersWithin.count())});
  return attempt.error ? Text(attempt.error->message) : tr("refused");
}

std::string shown_address(const std::string& address) {
  return address.substr(0, address.find(','));
}

}  // namespace velumo::gtk

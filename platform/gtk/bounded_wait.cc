#include "platform/gtk/bounded_wait.h"

#include <memory>

#include "platform/glib/glib_ptr.h"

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

gboolean on_too_long(gpointer cancellable) {
  g_cancellable_cancel(static_cast<GCancellable*>(cancellable));
  return G_SOURCE_REMOVE;
}

}  // namespace

bool wait_bounded(std::chrono::seconds limit, const bool& done,
                  const std::function<void(GCancellable*)>& begin) {
  const std::unique_ptr<GMainContext, MainContextDeleter> context(g_main_context_new());
  g_main_context_push_thread_default(context.get());
  const glib::GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  const std::unique_ptr<GSource, SourceDeleter> timeout(
      g_timeout_source_new_seconds(static_cast<guint>(limit.count())));
  g_source_set_callback(timeout.get(), on_too_long, cancellable.get(), nullptr);
  g_source_attach(timeout.get(), context.get());
  begin(cancellable.get());
  while (!done) g_main_context_iteration(context.get(), TRUE);
  g_main_context_pop_thread_default(context.get());
  return g_cancellable_is_cancelled(cancellable.get());
}

}  // namespace velumo::gtk

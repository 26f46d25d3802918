#include "platform/gtk/load_failures.h"

#include <utility>

#include "platform/rules/event_boundary.h"
#include "platform/gtk/tls_words.h"
#include "platform/rules/report.h"
#include "platform/rules/translate.h"

namespace velumo::gtk {

LoadFailures::~LoadFailures() {
  if (retry_source_) g_source_remove(retry_source_);
}

void LoadFailures::start(std::string url) {
  retry_.start(std::move(url));
  if (retry_source_) g_source_remove(std::exchange(retry_source_, 0));
}

void LoadFailures::watch(WebKitWebView* view) {
  view_ = view;
  load_failed_ = SignalConnection(view, "load-failed", G_CALLBACK(on_load_failed), this);
  tls_errors_ =
      SignalConnection(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), this);
  web_process_terminated_ =
      SignalConnection(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
}

void LoadFailures::load_again_soon(guint seconds) {
  if (retry_source_ || retry_.url().empty()) return;
  retry_source_ = g_timeout_add_seconds(
      seconds,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<LoadFailures*>(data);
        self->retry_source_ = 0;
        webkit_web_view_load_uri(self->view_, self->retry_.url().c_str());
        return G_SOURCE_REMOVE;
      },
      this);
}

void LoadFailures::failed(const std::string& reason) {
  // Tried again until it loads, saying so once for each new reason.
  if (auto line = retry_.failed(reason)) report(*line);
  load_again_soon(static_cast<guint>(LoadRetry::kInterval.count()));
}

gboolean LoadFailures::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                      gpointer data) {
  auto* self = static_cast<LoadFailures*>(data);
  run_guarded([&] {
    if (std::exchange(self->tls_refused_, false)) return;  // said as the certificate's refusal
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return;
    if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
      return;
    if (self->retry_.url() != uri) {  // a navigation of the page's own
      // TRANSLATORS: {0} is the page's address, {1} why it did not load.
      report(fill(tr("loading {0}: {1}"), {uri, error->message}));
      return;
    }
    self->failed(error->message);
  });
  return TRUE;  // no error page of the engine's own: the view keeps what it had
}

gboolean LoadFailures::on_tls_errors(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                     GTlsCertificateFlags errors, gpointer data) {
  auto* self = static_cast<LoadFailures*>(data);
  run_guarded([&] {
    const std::string why = certificate_problem(errors);
    if (self->retry_.url() != uri) {  // a navigation of the page's own
      report(fill(tr("loading {0}: {1}"), {uri, why}));
      return;
    }
    // The engine ends the refused load with an error of its own next.
    self->tls_refused_ = true;
    self->failed(why);
  });
  return TRUE;  // no exception for the certificate, no error page
}

void LoadFailures::on_web_process_terminated(WebKitWebView* view,
                                             WebKitWebProcessTerminationReason reason,
                                             gpointer data) {
  // Ended by the view itself, as it goes.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* self = static_cast<LoadFailures*>(data);
  run_guarded([&] {
    const char* line =
        // TRANSLATORS: {0} is the page's address, or "a view" when it has none.
        tr_noop("the web engine's process for {0} was ended; loading the page again");
    if (reason == WEBKIT_WEB_PROCESS_CRASHED)
      line = tr_noop("the web engine's process for {0} crashed; loading the page again");
    else if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT)
      line = tr_noop("the web engine's process for {0} ran out of memory; loading the page again");
    const char* uri = webkit_web_view_get_uri(view);
    report(fill(tr(line), {uri ? Text(uri) : tr("a view")}));
    self->load_again_soon(1);
  });
}

}  // namespace velumo::gtk

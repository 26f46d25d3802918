/*
 * Refuses what a page may not do by answering WebKit's signals. Navigations, new windows and
 * responses come through on_decide_policy, permission requests and new views through handlers of
 * their own, tied to one view by a NavigationPolicy object. Downloads are signalled by the context
 * instead, so refuse_downloads covers them there. The handlers keep no state and decide from the
 * signal's arguments alone.
 */
#include "platform/gtk/navigation_policy.h"

#include "platform/rules/event_boundary.h"
#include "platform/rules/report.h"
#include "platform/rules/translate.h"
#include "platform/rules/url_policy.h"

namespace velumo::gtk {
namespace {

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  run_guarded([&] {
    WebKitURIRequest* request = webkit_download_get_request(download);
    // TRANSLATORS: {0} is the download's address, or "a page" when it has none.
    report(fill(tr("refused a download from {0}"),
                {request ? Text(webkit_uri_request_get_uri(request)) : tr("a page")}));
    webkit_download_cancel(download);
  });
}

}  // namespace

SignalConnection refuse_downloads(WebKitWebContext* context) {
  return SignalConnection(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

NavigationPolicy::NavigationPolicy(WebKitWebView* view)
    : decide_policy_(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr),
      permission_request_(view, "permission-request", G_CALLBACK(on_permission_request), nullptr),
      create_(view, "create", G_CALLBACK(on_create), nullptr) {}

gboolean NavigationPolicy::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer) {
  // TRUE tells the engine that the decision was made here; FALSE leaves it to the default
  // handling, which is how an allowed address gets loaded.
  gboolean handled = FALSE;
  run_guarded([&] {
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (!navigation_allowed(uri ? uri : "")) {
          report(fill(tr("refused to open {0} from a web page"), {uri ? uri : ""}));
          webkit_policy_decision_ignore(decision);
          handled = TRUE;
        }
        break;
      }
      // Refused whatever the address, so a link with target=_blank opens nothing.
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        handled = TRUE;
        break;
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        // The content type is known only once the response arrives, so an address that passed the
        // navigation check can still be refused here, for example when it delivers a zip archive.
        if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
          webkit_policy_decision_ignore(decision);
          handled = TRUE;
        }
        break;
      }
      default:
        break;
    }
  });
  return handled;
}

gboolean NavigationPolicy::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                                 gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// Null tells the engine that there is no view for the new window.
GtkWidget* NavigationPolicy::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

}  // namespace velumo::gtk

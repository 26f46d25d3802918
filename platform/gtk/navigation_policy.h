// What a view lets its page do. The pages are untrusted content from plain
// HTTP: a view opens only the addresses that platform/rules/url_policy.h allows
// (never file:// or another local scheme), shows only what the engine can
// show itself, and refuses downloads, new windows and every permission
// request.
//
// Handles only these decisions; a load that fails is load_failures'.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/glib/glib_ptr.h"

namespace velumo::gtk {

using namespace velumo::glib;

/// Has `context` cancel every download as it starts, with a line naming it;
/// the downloads are refused while the connection lives.
SignalConnection refuse_downloads(WebKitWebContext* context);

/// The decisions of one view, made while this object lives.
class NavigationPolicy {
 public:
  /// Decides for `view`, which outlives this object.
  explicit NavigationPolicy(WebKitWebView* view);

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer);
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);

  SignalConnection decide_policy_;
  SignalConnection permission_request_;
  SignalConnection create_;
};

}  // namespace velumo::gtk

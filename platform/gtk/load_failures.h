// The page a view was asked for, kept loading. A load of it that fails is
// tried again every few seconds until it succeeds, each new reason said once
// (platform/rules/load_retry.h); a page that has loaded is not loaded again, unless
// the engine's process for it ends. An https: page whose certificate the
// system does not trust is refused, with a line naming the address and why,
// and tried again like any load that failed: no exception is made for it.
// A navigation of the page's own that fails is said and left alone.
//
// Handles only failed loads and lost pages; which addresses a view opens is
// navigation_policy's.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/glib/glib_ptr.h"
#include "platform/rules/load_retry.h"

namespace velumo::gtk {

using namespace velumo::glib;

class LoadFailures {
 public:
  LoadFailures() = default;
  /// Withdraws a load that is due.
  ~LoadFailures();
  LoadFailures(const LoadFailures&) = delete;
  LoadFailures& operator=(const LoadFailures&) = delete;

  /// Starts over for the page at `url` that a navigation asked for: nothing
  /// said yet, and a load that was due is withdrawn.
  void start(std::string url);
  /// The address of the page asked for, "" before start().
  const std::string& url() const { return retry_.url(); }
  /// True while a load of the page is due: a failed load's retry, or the
  /// reload after the engine's process ended.
  bool due() const { return retry_source_ != 0; }
  /// Follows the loads of `view`, which outlives this object, from now on.
  void watch(WebKitWebView* view);

 private:
  // Loads the page we were asked for again in `seconds`, once.
  void load_again_soon(guint seconds);
  // The page we were asked for failed to load for `reason`.
  void failed(const std::string& reason);

  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self);
  static gboolean on_tls_errors(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                GTlsCertificateFlags errors, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view,
                                        WebKitWebProcessTerminationReason reason, gpointer self);

  WebKitWebView* view_ = nullptr;
  SignalConnection load_failed_;
  SignalConnection tls_errors_;
  SignalConnection web_process_terminated_;
  LoadRetry retry_;  // the page navigate() asked for, tried until it loads
  guint retry_source_ = 0;
  bool tls_refused_ = false;  // the load under way was refused for its certificate
};

}  // namespace velumo::gtk

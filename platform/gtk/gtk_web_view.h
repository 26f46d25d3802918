// WebView on WebKitGTK.
//
// Reads the live document through the engine's JavaScript, in a script world
// of our own so that page scripts cannot stand in for the DOM we read. Every
// call waits for the engine's answer through the event loop: the UI keeps
// handling events meanwhile and nothing spins.
//
// A load of the page it was asked for that fails is tried again every few
// seconds until it succeeds; a page that has loaded is not loaded again by
// the view, unless the engine's process for it ends or reload() asks; one
// load at a time. Whether the page plays sound is the engine's own account
// (is-playing-audio: a media element that plays unmuted with an audio track),
// less media whose time stands still; media of the main document that
// played and are paused are the listener's pause. A view that is never shown
// (the one whose page plays) has its main document's media watched from
// inside the page, in our script world, which tells the view only when what
// they do changes: a look at the sound costs no round trip to the page.
//
// An https: page whose certificate the system does not trust is refused,
// with a line naming the address and why, and tried again like any load that
// failed: no exception is made for it.
//
// The pages are untrusted content from plain HTTP: the view refuses
// downloads, new windows, navigation away from the web (file:// and other
// local schemes) and every permission request.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/event_loop.h"
#include "platform/rules/load_retry.h"
#include "platform/web_view.h"

namespace velumo::gtk {

using namespace velumo::glib;

/// What the web views of one window share: one web process, one ephemeral
/// context (nothing is stored on disk) and their settings. The engine starts
/// when a view first asks for one of these: starting it loads the GL driver
/// and begins the engine's processes, the larger part of a window's start.
class WebEngine {
 public:
  /// The shared context.
  WebKitWebContext* context() { return parts().context.get(); }
  /// The settings of views on screen.
  WebKitSettings* settings() { return parts().settings.get(); }
  /// The settings of views that are never shown.
  WebKitSettings* hidden_settings() { return parts().hidden_settings.get(); }
  /// Whether the engine has started.
  bool started() const { return parts_ != nullptr; }

 private:
  struct Parts {
    Parts();
    GObjectPtr<WebKitWebContext> context;
    GObjectPtr<WebKitSettings> settings;
    GObjectPtr<WebKitSettings> hidden_settings;
    SignalConnection download_started;
  };
  Parts& parts();
  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer);

  std::unique_ptr<Parts> parts_;
};

/// The result of one script call, shared by its caller and the engine's callback.
struct PendingCall;

class GtkWebView : public WebView {
 public:
  /// `related` is a view whose web process this one shares, or null.
  /// A view that is not `shown` is never shown: its page may play media
  /// without a user gesture, and it draws nothing. The engine's view is made
  /// when first needed; `place` is then given its widget, to put it where it
  /// belongs.
  GtkWebView(EventLoop& loop, WebEngine& engine, GtkWebView* related, bool shown,
             std::function<void(GtkWidget*)> place = {});
  ~GtkWebView() override;
  GtkWebView(const GtkWebView&) = delete;
  GtkWebView& operator=(const GtkWebView&) = delete;

  /// The view's widget, made now if it was not yet.
  GtkWidget* widget() { return GTK_WIDGET(view()); }
  /// The engine's view, made now if it was not yet.
  WebKitWebView* view();
  /// Whether the engine's view has been made.
  bool made() const { return view_ != nullptr; }
  /// Until start(), a navigation only notes its page: the engine's view is
  /// not made for it. For a window that shows itself before its pages.
  void hold();
  /// Makes the engine's view if it was not yet, and loads the page that a
  /// navigation noted meanwhile.
  void start();

  // ^WebView
  void navigate(TextView url) override;
  bool busy() override;
  std::size_t element_count() override;
  Text tag_name(std::size_t index) override;
  Text inner_html(std::size_t index) override;
  std::optional<std::size_t> find_element(TextView tag, std::size_t end) override;
  std::optional<PageSound> sound() override;
  void reload(TextView url) override;

 private:
  // Runs the function `body` with `arguments` (a{sv}, floating or null) in our
  // script world and waits for its result; throws Error naming `action`.
  GObjectPtr<JSCValue> call(const std::string& action, const char* body, GVariant* arguments);
  std::string element_action(std::size_t index) const;
  // Loads the page we were asked for again in `seconds`, once.
  void load_again_soon(guint seconds);

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer);
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer);
  static gboolean on_tls_errors(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                GTlsCertificateFlags errors, gpointer self);
  // What the main document's media do, as the page last told.
  enum class Media {
    none,    // no media, or no word yet from this document
    moves,   // some want to play, and their time moved on since the last look
    still,   // some want to play, and their time stands still
    idle,    // media, and none wants to play: ended, failed, never started
    paused,  // media that played are paused, and none wants to play
  };
  // Has the page's media watched from inside it (see kMediaWatch).
  void watch_media();
  static void on_media_message(WebKitUserContentManager*, WebKitJavascriptResult* message,
                               gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view,
                                        WebKitWebProcessTerminationReason reason, gpointer self);

  EventLoop& loop_;
  WebEngine& engine_;
  GtkWebView* related_;
  bool shown_;
  std::function<void(GtkWidget*)> place_;
  bool held_ = false;
  GObjectPtr<WebKitWebView> view_;
  GObjectPtr<GCancellable> cancellable_;
  SignalConnection decide_policy_;
  SignalConnection permission_request_;
  SignalConnection create_;
  SignalConnection load_failed_;
  SignalConnection tls_errors_;
  SignalConnection web_process_terminated_;
  LoadRetry retry_;  // the page navigate() asked for, tried until it loads
  SignalConnection load_changed_;
  SignalConnection media_message_;
  Media media_ = Media::none;
  guint retry_source_ = 0;
  bool tls_refused_ = false;  // the load under way was refused for its certificate
};

}  // namespace velumo::gtk

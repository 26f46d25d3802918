#include "platform/gtk/gtk_web_view.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform/error.h"
#include "platform/gtk/tls_words.h"
#include "platform/rules/report.h"
#include "platform/rules/url_policy.h"

namespace velumo::gtk {

// The result of one script call, shared by the waiting caller and the
// engine's callback, which may come after the caller has given up.
struct PendingCall {
  bool done = false;
  GObjectPtr<JSCValue> value;
  GErrorPtr error;
};

namespace {

// Our own script world: page scripts cannot replace what we call there.
constexpr const char* kScriptWorld = "velumo";

constexpr const char* kElementCount = "return document.all.length;";
constexpr const char* kTagName =
    "const e = document.all[i];"
    "if (!e) throw new Error('there is no element ' + i);"
    "return e.tagName;";
constexpr const char* kInnerHtml =
    "const e = document.all[i];"
    "if (!e) throw new Error('there is no element ' + i);"
    "return e.innerHTML;";
// The element-by-element walk, done in the web process in one go.
constexpr const char* kFindElement =
    "const all = document.all;"
    "for (let i = 0; i < end; i++) {"
    "  const e = all[i];"
    "  if (!e) throw new Error('there is no element ' + i);"
    "  if (e.tagName === tag) return i;"
    "}"
    "return -1;";

// The name under which the page's media watch speaks to the view.
constexpr const char* kMediaHandler = "velumoMedia";

// The watch of the main document's media, run in each of its documents in
// our script world. Every 2 s, as often as the radio watch looks, it sums
// the positions of the media that want to play (an autoplay still waiting
// for data wants to play, at 0) and says, only when that changes: "moves"
// when the sum grew since the last look, "still" when it did not, else
// "paused" when media that played are paused, "idle" when there are media
// but none wants to play (ended, failed, never started), "none" when there
// are none. The engine counts media that wait for data that never comes (a
// stalled stream, a network gone while the laptop slept) as playing: only
// their time tells.
constexpr const char* kMediaWatch =
    "(() => {"
    "  let last = -1, said = '';"
    "  const look = () => {"
    "    let t = -1, paused = false, any = false;"
    "    for (const m of document.querySelectorAll('audio, video')) {"
    "      any = true;"
    "      if (m.error || m.ended) continue;"
    "      if (!m.paused) t = Math.max(t, 0) + m.currentTime;"
    "      else if (m.played.length > 0) paused = true;"
    "      else if (m.autoplay) t = Math.max(t, 0);"
    "    }"
    "    const now = t >= 0 ? (t > last ? 'moves' : 'still')"
    "              : paused ? 'paused' : any ? 'idle' : 'none';"
    "    last = t;"
    "    if (now === said) return;"
    "    said = now;"
    "    window.webkit.messageHandlers.velumoMedia.postMessage(now);"
    "  };"
    "  look();"
    "  setInterval(look, 2000);"
    "})();";

void on_call_finished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<PendingCall>> pending(
      static_cast<std::shared_ptr<PendingCall>*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  (*pending)->value.reset(value);
  (*pending)->error.reset(error);
  (*pending)->done = true;
}

GVariant* index_argument(const char* name, std::size_t value) {
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert_value(&dict, name, g_variant_new_double(static_cast<double>(value)));
  return g_variant_dict_end(&dict);
}

Text string_result(JSCValue* value, const std::string& action) {
  if (!jsc_value_is_string(value)) throw Error(action, "the page answered with no text");
  GCharPtr text(jsc_value_to_string(value));
  return Text(text.get());
}

double number_result(JSCValue* value, const std::string& action) {
  if (!jsc_value_is_number(value)) throw Error(action, "the page answered with no number");
  double number = jsc_value_to_double(value);
  if (!std::isfinite(number) || number < -1) throw Error(action, "the page answered out of range");
  return number;
}

// Turns the engine's feature `identifier` on or off in `settings`; false when
// this engine has no such feature.
bool set_feature(WebKitSettings* settings, const char* identifier, bool enabled) {
  std::unique_ptr<WebKitFeatureList, decltype(&webkit_feature_list_unref)> features(
      webkit_settings_get_all_features(), webkit_feature_list_unref);
  for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), identifier) == 0) {
      webkit_settings_set_feature_enabled(settings, feature, enabled);
      return true;
    }
  }
  return false;
}

// The settings both kinds of view share.
void configure(WebKitSettings* settings) {
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, FALSE);
  webkit_settings_set_enable_webrtc(settings, FALSE);
  // The desktop's media controls show the radio page's title: with an
  // ephemeral context the engine leaves the title of what plays out unless
  // the embedder allows it. This also lets the engine's processes keep their
  // always-on logs, which stay off unless WEBKIT_DEBUG asks for them.
  set_feature(settings, "AllowPrivacySensitiveOperationsInNonPersistentDataStores", true);
}

}  // namespace

WebEngine::Parts::Parts()
    : context(adopt(webkit_web_context_new_ephemeral())),
      settings(adopt(webkit_settings_new())),
      hidden_settings(adopt(webkit_settings_new())) {
  webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  // Views on screen draw as the engine draws best, with its default
  // acceleration policy. A view that is never shown draws nothing: without
  // acceleration its page keeps no compositor, GL context or buffers.
  configure(settings.get());
  configure(hidden_settings.get());
  webkit_settings_set_hardware_acceleration_policy(hidden_settings.get(),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  download_started =
      SignalConnection(context.get(), "download-started", G_CALLBACK(on_download_started), nullptr);
}

WebEngine::Parts& WebEngine::parts() {
  if (!parts_) parts_ = std::make_unique<Parts>();
  return *parts_;
}

void WebEngine::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  run_guarded([&] {
    WebKitURIRequest* request = webkit_download_get_request(download);
    std::fprintf(stderr, "velumo: refused a download from %s\n",
                 request ? webkit_uri_request_get_uri(request) : "a page");
    webkit_download_cancel(download);
  });
}

GtkWebView::GtkWebView(EventLoop& loop, WebEngine& engine, GtkWebView* related, bool shown,
                       std::function<void(GtkWidget*)> place)
    : loop_(loop),
      engine_(engine),
      related_(related),
      shown_(shown),
      place_(std::move(place)),
      cancellable_(adopt(g_cancellable_new())) {}

WebKitWebView* GtkWebView::view() {
  if (view_) return view_.get();
  held_ = false;
  WebKitWebView* const related = related_ ? related_->view() : nullptr;
  // A view that is never shown can never get the gesture that media waits
  // for, so it may play without one.
  GObjectPtr<WebKitWebsitePolicies> policies(adopt(webkit_website_policies_new_with_policies(
      "autoplay", shown_ ? WEBKIT_AUTOPLAY_DENY : WEBKIT_AUTOPLAY_ALLOW, nullptr)));
  WebKitSettings* settings = shown_ ? engine_.settings() : engine_.hidden_settings();
  // Each view has its scripts of its own (see watch_media()).
  GObjectPtr<WebKitUserContentManager> content(adopt(webkit_user_content_manager_new()));
  GtkWidget* widget;
  if (related) {
    widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                                     settings, "website-policies", policies.get(),
                                     "user-content-manager", content.get(), nullptr));
  } else {
    widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine_.context(),
                                     "settings", settings, "website-policies", policies.get(),
                                     "user-content-manager", content.get(), nullptr));
  }
  // The floating reference becomes ours, for the view's whole life; the
  // container that holds the widget takes one of its own.
  view_ = adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(widget)));

  decide_policy_ =
      SignalConnection(view_.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
  permission_request_ =
      SignalConnection(view_.get(), "permission-request", G_CALLBACK(on_permission_request), this);
  create_ = SignalConnection(view_.get(), "create", G_CALLBACK(on_create), this);
  load_failed_ = SignalConnection(view_.get(), "load-failed", G_CALLBACK(on_load_failed), this);
  tls_errors_ =
      SignalConnection(view_.get(), "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), this);
  web_process_terminated_ = SignalConnection(view_.get(), "web-process-terminated",
                                             G_CALLBACK(on_web_process_terminated), this);
  if (!shown_) watch_media();
  if (place_) place_(widget);
  // The page a navigation noted while the view was held.
  if (!retry_.url().empty()) webkit_web_view_load_uri(view_.get(), retry_.url().c_str());
  return view_.get();
}

void GtkWebView::hold() {
  if (!view_) held_ = true;
}

void GtkWebView::start() { view(); }

GtkWebView::~GtkWebView() {
  g_cancellable_cancel(cancellable_.get());
  if (retry_source_) g_source_remove(retry_source_);
  if (view_) webkit_web_view_stop_loading(view_.get());
}

void GtkWebView::navigate(TextView url) {
  retry_.start(std::string(url));
  if (retry_source_) g_source_remove(std::exchange(retry_source_, 0));
  if (view_)
    webkit_web_view_load_uri(view_.get(), retry_.url().c_str());
  else if (!held_)
    view();  // made, it loads the page
}

void GtkWebView::load_again_soon(guint seconds) {
  if (retry_source_ || retry_.url().empty()) return;
  retry_source_ = g_timeout_add_seconds(
      seconds,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<GtkWebView*>(data);
        self->retry_source_ = 0;
        webkit_web_view_load_uri(self->view(), self->retry_.url().c_str());
        return G_SOURCE_REMOVE;
      },
      this);
}

bool GtkWebView::busy() {
  // A held view's noted navigation has begun, as far as its caller can see.
  if (!view_) return held_ && !retry_.url().empty();
  return webkit_web_view_is_loading(view_.get());
}

void GtkWebView::watch_media() {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_.get());
  media_message_ =
      SignalConnection(manager, (std::string("script-message-received::") + kMediaHandler).c_str(),
                       G_CALLBACK(on_media_message), this);
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kMediaHandler,
                                                                       kScriptWorld);
  WebKitUserScript* script = webkit_user_script_new_for_world(
      kMediaWatch, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
      kScriptWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  load_changed_ = SignalConnection(view_.get(), "load-changed", G_CALLBACK(on_load_changed), this);
}

void GtkWebView::on_media_message(WebKitUserContentManager*, WebKitJavascriptResult* message,
                                  gpointer data) {
  static constexpr std::pair<const char*, Media> kWords[] = {
      {"moves", Media::moves},   {"still", Media::still}, {"idle", Media::idle},
      {"paused", Media::paused}, {"none", Media::none},
  };
  auto* self = static_cast<GtkWebView*>(data);
  run_guarded([&] {
    JSCValue* value = webkit_javascript_result_get_js_value(message);
    GCharPtr word(jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr);
    self->media_ = Media::none;
    for (const auto& [text, media] : kWords) {
      if (word && g_strcmp0(word.get(), text) == 0) self->media_ = media;
    }
  });
}

void GtkWebView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A new document: no word from its media yet.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<GtkWebView*>(data)->media_ = Media::none;
}

std::optional<PageSound> GtkWebView::sound() {
  if (!view_) return std::nullopt;  // no page yet
  if (media_ == Media::paused) return PageSound::paused;
  if (!webkit_web_view_is_playing_audio(view_.get())) return PageSound::silent;
  // Media only in frames are not watched: the engine's word stands.
  if (media_ == Media::none) return PageSound::plays;
  return media_ == Media::moves ? PageSound::plays : PageSound::silent;
}

void GtkWebView::reload(TextView) {
  // A load that is due (a failed load's retry, the reload after the engine's
  // process ended) is this reload.
  if (retry_source_ || retry_.url().empty()) return;
  if (view_)
    webkit_web_view_load_uri(view_.get(), retry_.url().c_str());
  else if (!held_)
    view();  // made, it loads the page
}

GObjectPtr<JSCValue> GtkWebView::call(const std::string& action, const char* body,
                                      GVariant* arguments) {
  if (!view_ || !webkit_web_view_get_uri(view_.get())) {
    if (arguments) g_variant_unref(g_variant_ref_sink(arguments));
    throw Error(action, "no page is loaded");
  }
  auto pending = std::make_shared<PendingCall>();
  webkit_web_view_call_async_javascript_function(view(), body, -1, arguments, kScriptWorld, nullptr,
                                                 cancellable_.get(), on_call_finished,
                                                 new std::shared_ptr<PendingCall>(pending));
  loop_.wait_until([&] { return pending->done; });
  if (pending->error) throw Error(action, pending->error->message);
  if (!pending->value) throw Error(action, "the page gave no answer");
  return std::move(pending->value);
}

std::string GtkWebView::element_action(std::size_t index) const {
  return "reading element " + std::to_string(index) + " of the page";
}

std::size_t GtkWebView::element_count() {
  const std::string action = "reading the page's element list";
  return static_cast<std::size_t>(
      number_result(call(action, kElementCount, nullptr).get(), action));
}

Text GtkWebView::tag_name(std::size_t index) {
  const std::string action = element_action(index);
  return string_result(call(action, kTagName, index_argument("i", index)).get(), action);
}

Text GtkWebView::inner_html(std::size_t index) {
  const std::string action = element_action(index);
  return string_result(call(action, kInnerHtml, index_argument("i", index)).get(), action);
}

std::optional<std::size_t> GtkWebView::find_element(TextView tag, std::size_t end) {
  const std::string action = "walking the page's element list";
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert_value(&dict, "tag", g_variant_new_string(std::string(tag).c_str()));
  g_variant_dict_insert_value(&dict, "end", g_variant_new_double(static_cast<double>(end)));
  double found = number_result(call(action, kFindElement, g_variant_dict_end(&dict)).get(), action);
  if (found < 0) return std::nullopt;
  return static_cast<std::size_t>(found);
}

gboolean GtkWebView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer) {
  gboolean handled = FALSE;
  run_guarded([&] {
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (!navigation_allowed(uri ? uri : "")) {
          std::fprintf(stderr, "velumo: refused to open %s from a web page\n", uri);
          webkit_policy_decision_ignore(decision);
          handled = TRUE;
        }
        break;
      }
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        handled = TRUE;
        break;
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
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

gboolean GtkWebView::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                           gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

GtkWidget* GtkWebView::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

gboolean GtkWebView::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                    gpointer data) {
  auto* self = static_cast<GtkWebView*>(data);
  run_guarded([&] {
    if (std::exchange(self->tls_refused_, false)) return;  // said as the certificate's refusal
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return;
    if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
      return;
    if (self->retry_.url() != uri) {  // a navigation of the page's own
      std::fprintf(stderr, "velumo: loading %s: %s\n", uri, error->message);
      return;
    }
    // The page we were asked for: tried again until it loads, saying so once
    // for each new reason.
    if (auto line = self->retry_.failed(error->message)) report(*line);
    self->load_again_soon(static_cast<guint>(LoadRetry::kInterval.count()));
  });
  return TRUE;  // no error page of the engine's own: the view keeps what it had
}

gboolean GtkWebView::on_tls_errors(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                   GTlsCertificateFlags errors, gpointer data) {
  auto* self = static_cast<GtkWebView*>(data);
  run_guarded([&] {
    const std::string why = certificate_problem(errors);
    if (self->retry_.url() != uri) {  // a navigation of the page's own
      std::fprintf(stderr, "velumo: loading %s: %s\n", uri, why.c_str());
      return;
    }
    // The engine ends the refused load with an error of its own next.
    self->tls_refused_ = true;
    if (auto line = self->retry_.failed(why)) report(*line);
    self->load_again_soon(static_cast<guint>(LoadRetry::kInterval.count()));
  });
  return TRUE;  // no exception for the certificate, no error page
}

void GtkWebView::on_web_process_terminated(WebKitWebView* view,
                                           WebKitWebProcessTerminationReason reason,
                                           gpointer data) {
  auto* self = static_cast<GtkWebView*>(data);
  run_guarded([&] {
    const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
                      : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory"
                                                                           : "was ended";
    const char* uri = webkit_web_view_get_uri(view);
    std::fprintf(stderr, "velumo: the web engine's process for %s %s; loading the page again\n",
                 uri ? uri : "a view", why);
    self->media_ = Media::none;
    self->load_again_soon(1);
  });
}

}  // namespace velumo::gtk

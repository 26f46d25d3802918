#include "platform/gtk/gtk_web_view.h"

#include <utility>

namespace velumo::gtk {

GtkWebView::GtkWebView(EventLoop& loop, WebEngine& engine, GtkWebView* related, bool shown,
                       std::function<void(GtkWidget*)> place)
    : engine_(engine), related_(related), shown_(shown), place_(std::move(place)), reading_(loop) {}

WebKitWebView* GtkWebView::view() {
  if (view_) return view_.get();
  held_ = false;
  WebKitWebView* const related = related_ ? related_->view() : nullptr;
  // A view that is never shown can never get the gesture that media waits
  // for, so it may play without one.
  GObjectPtr<WebKitWebsitePolicies> policies(adopt(webkit_website_policies_new_with_policies(
      "autoplay", shown_ ? WEBKIT_AUTOPLAY_DENY : WEBKIT_AUTOPLAY_ALLOW, nullptr)));
  WebKitSettings* settings = shown_ ? engine_.settings() : engine_.hidden_settings();
  // Each view has its scripts of its own (see MediaWatch).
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

  policy_.emplace(view_.get());
  loads_.watch(view_.get());
  if (!shown_) media_.emplace(view_.get());
  if (place_) place_(widget);
  // The page a navigation noted while the view was held.
  if (!loads_.url().empty()) webkit_web_view_load_uri(view_.get(), loads_.url().c_str());
  return view_.get();
}

void GtkWebView::hold() {
  if (!view_) held_ = true;
}

void GtkWebView::start() { view(); }

GtkWebView::~GtkWebView() {
  if (!view_) return;
  webkit_web_view_stop_loading(view_.get());
  // The page's process ends with the view, not after the program: left to
  // end by itself, it would tell the desktop's media controls that its
  // sound stopped through the session bus proxy that ended with us, and
  // warn that it could not.
  webkit_web_view_terminate_web_process(view_.get());
}

void GtkWebView::navigate(TextView url) {
  loads_.start(std::string(url));
  load();
}

void GtkWebView::reload(TextView) {
  // A load that is due (a failed load's retry, the reload after the engine's
  // process ended) is this reload.
  if (loads_.due() || loads_.url().empty()) return;
  load();
}

void GtkWebView::load() {
  if (view_)
    webkit_web_view_load_uri(view_.get(), loads_.url().c_str());
  else if (!held_)
    view();  // made, it loads the page
}

bool GtkWebView::busy() {
  // A held view's noted navigation has begun, as far as its caller can see.
  if (!view_) return held_ && !loads_.url().empty();
  return webkit_web_view_is_loading(view_.get());
}

std::optional<PageSound> GtkWebView::sound() {
  if (!view_) return std::nullopt;  // no page yet
  return page_sound(view_.get(), media_ ? &*media_ : nullptr);
}

void GtkWebView::serve(TextView address, Text html) {
  engine_.own_pages().serve(address, std::move(html));
}

std::size_t GtkWebView::element_count() { return reading_.element_count(view_.get()); }

Text GtkWebView::tag_name(std::size_t index) { return reading_.tag_name(view_.get(), index); }

Text GtkWebView::inner_html(std::size_t index) { return reading_.inner_html(view_.get(), index); }

std::optional<std::size_t> GtkWebView::find_element(TextView tag, std::size_t end) {
  return reading_.find_element(view_.get(), tag, end);
}

}  // namespace velumo::gtk

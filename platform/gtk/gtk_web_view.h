// WebView on WebKitGTK: the engine's view, made when first needed, and the
// parts that each handle one side of it:
//
//   engine_context     the context and settings the views of a window share
//   page_reading       the document read through scripts of ours
//   media_watch        whether the page's sound plays
//   navigation_policy  what the page may open: addresses, downloads,
//                      windows, permissions
//   load_failures      the page asked for, kept loading through failed
//                      loads, refused certificates and the end of its
//                      web process
//   own_pages          Velumo's own pages, at velumo://NAME/
//
// One load at a time: a page that has loaded is not loaded again by the
// view, unless the engine's process for it ends or reload() asks.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/engine_context.h"
#include "platform/gtk/event_loop.h"
#include "platform/gtk/load_failures.h"
#include "platform/gtk/media_watch.h"
#include "platform/gtk/navigation_policy.h"
#include "platform/gtk/page_reading.h"
#include "platform/web_view.h"

namespace velumo::gtk {

using namespace velumo::glib;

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
  /// Serves into the engine's own pages: every view of the window finds it.
  void serve(TextView address, Text html) override;

 private:
  // Loads the page asked for now, making the view for it unless it is held.
  void load();

  WebEngine& engine_;
  GtkWebView* related_;
  bool shown_;
  std::function<void(GtkWidget*)> place_;
  bool held_ = false;
  GObjectPtr<WebKitWebView> view_;
  // The parts below live no longer than view_.
  PageReading reading_;
  std::optional<NavigationPolicy> policy_;
  LoadFailures loads_;
  std::optional<MediaWatch> media_;  // for a view that is never shown
};

}  // namespace velumo::gtk

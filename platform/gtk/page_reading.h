// Reads a view's live document through the engine's JavaScript, in our own
// script world (engine_context.h), so that page scripts cannot stand in for
// the DOM we read. Every read goes to the document current at that moment and
// waits for the engine's answer through the event loop: the UI keeps handling
// events meanwhile and nothing spins. Nothing the page holds is ever made
// part of a script: the arguments travel as values.
//
// Handles only the reads; the page's sound is media_watch's.
#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <optional>
#include <string>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/event_loop.h"
#include "platform/text.h"

namespace velumo::gtk {

using namespace velumo::glib;

/// The reads of one view's document. Each throws velumo::Error when it fails,
/// also when `view` is null or holds no page.
class PageReading {
 public:
  explicit PageReading(EventLoop& loop);
  /// Cancels the reads still under way.
  ~PageReading();
  PageReading(const PageReading&) = delete;
  PageReading& operator=(const PageReading&) = delete;

  /// Number of elements of the document's element list (document.all).
  std::size_t element_count(WebKitWebView* view);
  /// Tag name of element `index`.
  Text tag_name(WebKitWebView* view, std::size_t index);
  /// Inner markup of element `index`.
  Text inner_html(WebKitWebView* view, std::size_t index);
  /// Index of the first element in [0, end) whose tag name is `tag`, found in
  /// one trip to the web process, as WebView::find_element() describes.
  std::optional<std::size_t> find_element(WebKitWebView* view, TextView tag, std::size_t end);

 private:
  // Runs the function `body` with `arguments` (a{sv}, floating or null) in our
  // script world and waits for its result; throws Error naming `action`.
  GObjectPtr<JSCValue> call(WebKitWebView* view, const std::string& action, const char* body,
                            GVariant* arguments);

  EventLoop& loop_;
  GObjectPtr<GCancellable> cancellable_;
};

}  // namespace velumo::gtk

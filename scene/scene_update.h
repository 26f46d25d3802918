// The scene update: reads the weather page and picks the backdrop.
//
// play() copies the markup of the page's root element into the text field and
// then, for every weather word the field's text holds, loads that word's
// picture from the program directory into the picture view. It handles:
//   - any document the web view holds, in any order of its element list;
//   - several words in one page (the last rule in table order wins).
// It does not handle:
//   - waiting for the page: the caller makes sure the view is not busy;
//   - failures: a failing step ends the run, leaves what it had already done
//     in place and throws velumo::Error to the caller.
#pragma once

#include "platform/web_view.h"
#include "platform/widget_host.h"

namespace velumo {

/// The views that the scene update reads and writes.
struct SceneViews {
  WebView& web;  ///< The weather page.
  ViewId txt;    ///< Text field that keeps the captured markup.
  ViewId back;   ///< Picture view that shows the backdrop.
};

/// The tag name of a page's root element, as the element list reports it.
inline constexpr TextView kRootTagName = "HTML";

/// Runs the scene update once. Throws velumo::Error when a step fails.
void play(WidgetHost& host, const SceneViews& views);

}  // namespace velumo

// The embedded web view, as far as Velumo uses it.
//
// Every document operation goes through the view's current document at the
// moment it is called; nothing holds a document or an element between two
// calls. Each operation throws velumo::Error when it fails, for instance when
// the view holds no document or the element no longer exists.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/text.h"

namespace velumo {

/// What a page's sound does now, as far as its view can see.
enum class PageSound {
  plays,   ///< some of its media play and are heard
  silent,  ///< it wants to play, or has nothing that plays, and nothing is heard
  paused,  ///< media of it that played are paused and none wants to play: the listener's pause
};

/// One element of a page's element list, as far as Velumo reads it.
struct PageElement {
  Text tag_name;    ///< As the document reports it; the root is "HTML".
  Text inner_html;  ///< The markup of the element's content.
};

class WebView {
 public:
  virtual ~WebView() = default;

  /// Starts loading `url` and returns at once, without waiting for the page.
  virtual void navigate(TextView url) = 0;

  /// True from the start of a navigation until its load has finished or failed.
  virtual bool busy() = 0;

  /// Number of entries in the current document's element list (document order).
  virtual std::size_t element_count() = 0;

  /// Tag name of element `index` of the current document's element list.
  virtual Text tag_name(std::size_t index) = 0;

  /// Inner markup of element `index` of the current document's element list.
  virtual Text inner_html(std::size_t index) = 0;

  /// Index of the first element in [0, end) whose tag name equals `tag`
  /// exactly, or nothing. The default asks tag_name() element by element in
  /// order and stops at the first match; a view whose document lives in
  /// another process overrides it to walk there in one go, with the same
  /// result.
  virtual std::optional<std::size_t> find_element(TextView tag, std::size_t end);

  /// What the page's sound does now: plays while any of its media is heard,
  /// paused while the media that played are paused (by the page's own
  /// controls or the desktop's media controls) and none wants to play,
  /// silent otherwise, including media that want to play but stand still;
  /// nothing when this view cannot tell. The default cannot tell.
  virtual std::optional<PageSound> sound();

  /// Makes `html` the document of Velumo's own page at `address`
  /// (velumo://NAME/), for this view and every later load of it:
  /// navigate(address) then shows it, and a reload() shows the newest.
  /// Replaces what was served there before. Throws velumo::Error when
  /// `address` is not such an address (platform/rules/url_policy.h's
  /// own_page_name()).
  virtual void serve(TextView address, Text html) = 0;

  /// Loads `url`, the page that navigate() last asked for, once more, unless
  /// a load of it is already due (a failed load's retry, the reload after
  /// the engine's process ended): one load at a time. A load under way is
  /// replaced. Says nothing. The default navigates to `url` again.
  virtual void reload(TextView url);
};

}  // namespace velumo

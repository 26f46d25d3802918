/*
 * Defaults for views that override nothing: a linear search through tag_name(), sound that cannot
 * be told, and a plain second navigation.
 */
#include "platform/web_view.h"

namespace velumo {

std::optional<std::size_t> WebView::find_element(TextView tag, std::size_t end) {
  for (std::size_t i = 0; i < end; ++i) {
    if (tag_name(i) == tag) return i;
  }
  return std::nullopt;
}

std::optional<PageSound> WebView::sound() { return std::nullopt; }

void WebView::reload(TextView url) { navigate(url); }

}  // namespace velumo

#include "scene/scene_update.h"

#include "scene/scene_rules.h"

namespace velumo {
namespace {

// The inner markup of the first element named exactly "HTML", or "" when the
// list holds none. The count is read once, before the walk.
Text capture_markup(WebView& web) {
  Text captured;
  const std::size_t count = web.element_count();
  if (auto root = web.find_element(kRootTagName, count)) captured += web.inner_html(*root);
  return captured;
}

}  // namespace

void play(WidgetHost& host, const SceneViews& views) {
  host.set_text(views.txt, capture_markup(views.web));

  for (const SceneRule& rule : kSceneRules) {
    if (host.text(views.txt).find(rule.keyword) == Text::npos) continue;
    Text path = host.program_directory();
    path += rule.file_name;
    host.set_picture(views.back, host.load_picture(path));
  }
}

}  // namespace velumo

// A page that Velumo makes itself and serves into a web view (velumo://NAME/),
// in place of one fetched from a site.
//
// It handles: the hand-over of the view, once, at the load step.
// It does not handle: what the page shows or when it changes (its maker
// does, e.g. weather/weather_service.h).
#pragma once

#include "platform/web_view.h"

namespace velumo {

class OwnPage {
 public:
  virtual ~OwnPage() = default;
  /// Serves the page into `web` before the view navigates to it, and keeps
  /// it up to date there from now on. `web` outlives this page's maker.
  virtual void attach(WebView& web) = 0;
};

}  // namespace velumo

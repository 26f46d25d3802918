// The web engine as the views of one window share it: one web process, one
// ephemeral context (nothing is stored on disk), its sandbox and cache model,
// the settings of views on screen and of views never shown, and Velumo's own
// pages (own_pages.h).
//
// Handles only how the engine is set up; what a view may open is
// navigation_policy's, what it reads is page_reading's.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/own_pages.h"

namespace velumo::gtk {

using namespace velumo::glib;

/// Our own script world, where every script of ours runs: page scripts
/// cannot replace what we call there.
inline constexpr const char* kScriptWorld = "velumo";

/// What the web views of one window share. The engine starts when a view
/// first asks for one of these: starting it loads the GL driver and begins
/// the engine's processes, the larger part of a window's start.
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
  /// Velumo's own pages, served to every view of the engine; serving one
  /// does not start the engine.
  OwnPages& own_pages() { return own_pages_; }

 private:
  struct Parts {
    explicit Parts(const OwnPages& own_pages);
    GObjectPtr<WebKitWebContext> context;
    GObjectPtr<WebKitSettings> settings;
    GObjectPtr<WebKitSettings> hidden_settings;
    SignalConnection download_started;
  };
  Parts& parts();

  OwnPages own_pages_;
  std::unique_ptr<Parts> parts_;
};

}  // namespace velumo::gtk

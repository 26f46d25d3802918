// WidgetHost on GTK 3, on a Wayland display or on X11 (display_choice.h
// opens it).
//
// One GtkWindow whose client area (client_area.h) holds the views (web views
// and text fields) and paints the background colour and the picture views
// beneath them. Pictures come from gtk_picture.h, text fields from
// gtk_text_field.h, timers from gtk_timers.h, the colour key's shape from
// colour_key_shape.h (applied by x_shape.h, on Wayland by wayland_shape.h);
// the user32 calls are done by make_user32()'s choice (gtk_user32.h).
//
// It handles: one window, any number of child views, timers that may be
// switched off from their own tick, waits that sleep instead of spinning,
// closing the window at any moment, also while a handler waits. The window
// that run() shows draws its first frame before the web engine starts: the
// web views added before it are made right after that frame (or 1 s after
// the window is shown, should it draw none), and load then the pages asked
// for meanwhile.
// It does not handle: other windows; placing the window on Wayland, where
// the compositor places it.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/client_area.h"
#include "platform/gtk/colour_key_shape.h"
#include "platform/gtk/event_loop.h"
#include "platform/gtk/gtk_picture.h"
#include "platform/gtk/gtk_text_field.h"
#include "platform/gtk/gtk_timers.h"
#include "platform/gtk/gtk_web_view.h"
#include "platform/rules/view_registry.h"
#include "platform/widget_host.h"

namespace velumo::gtk {

using namespace velumo::glib;

class GtkWidgetHost : public WidgetHost {
 public:
  /// Call once a display is open (open_display()).
  GtkWidgetHost();
  ~GtkWidgetHost() override;
  GtkWidgetHost(const GtkWidgetHost&) = delete;
  GtkWidgetHost& operator=(const GtkWidgetHost&) = delete;

  /// Gives the window its icon (PNG bytes).
  void set_icon(std::span<const std::byte> png);
  /// The top-level window, once created.
  GtkWindow* window() const { return window_; }
  /// Shows the window with its shown views; run() does this after the load step.
  void show();
  /// Ends run() as closing the window does.
  void close() { loop_.quit(0); }
  /// The event loop that waits and handlers run through.
  EventLoop& loop() { return loop_; }
  /// Makes pixels of colour `key` in the client area transparent to the eye
  /// and the pointer, or with nothing, ends that.
  void set_colour_key(std::optional<ColorRef> key);
  /// The desktop's scale: device pixels (X's) per unit of the layout, each
  /// way, one for every window of the display. GTK places and sizes the
  /// window and its views in layout units.
  static int scale();
  /// Recomputes and applies the colour-key shape now; returns the number of
  /// rectangles that make it (none while no colour key is set). The requests
  /// are sent; another client sees the new shape after a round trip of ours.
  std::size_t update_shape();

  // ^WidgetHost
  void create_window(TextView caption, PixelRect client) override;
  ViewId add_picture_view(int left, int top, std::unique_ptr<Picture> picture) override;
  ViewId add_text_field(PixelRect rect, bool shown, TextView text) override;
  WebView& add_web_view(PixelRect rect, bool shown) override;
  TimerId add_timer(std::chrono::milliseconds interval, std::function<void()> on_tick) override;
  int run(std::function<void()> load) override;
  void set_background_colour(ColorRef colour) override;
  WindowHandle window_handle() override;
  void stop_timer(TimerId timer) override;
  void process_pending_events() override;
  void set_text(ViewId field, TextView text) override;
  Text text(ViewId field) override;
  std::unique_ptr<Picture> load_picture(TextView path) override;
  std::unique_ptr<Picture> decode_picture(std::span<const std::byte> jpeg, TextView name) override;
  void set_picture(ViewId view, std::unique_ptr<Picture> picture) override;
  Text program_directory() override;

 private:
  void require_window() const;
  void place_window();
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_size_allocate(GtkWidget*, GdkRectangle*, gpointer self);
  static gboolean on_start_views(gpointer self);

  // How long the views wait for the window's first frame, at most: a window
  // that starts hidden or minimised may draw none for a long time.
  static constexpr guint kLongestFirstFrameMs = 1000;

  EventLoop loop_;
  WebEngine engine_;
  GtkWindow* window_ = nullptr;
  std::unique_ptr<ClientArea> client_;
  std::optional<std::pair<int, int>> place_;  // the client area's, on X11
  std::vector<SignalConnection> connections_;
  std::vector<std::unique_ptr<GtkWebView>> web_views_;
  ViewIds view_ids_;
  PictureFiles picture_files_;
  guint views_source_ = 0;  // starts the views held for the first frame
  ViewRegistry<std::unique_ptr<GtkTextField>> text_fields_{"text field"};
  GtkTimers timers_{loop_};

  std::unique_ptr<ColourKeyShape> shape_;
  std::vector<guint> signal_sources_;
};

}  // namespace velumo::gtk

// WidgetHost on GTK 3 and X11.
//
// One GtkWindow whose client area is a GtkFixed: the background colour and
// the picture views are painted on the fixed's surface, beneath its child
// widgets (web views and text fields). The user32 calls are emulated on X11:
// the extended-style word is kept here, the colour key becomes an X shape
// (bounding and input) computed from the rendered client area, and the
// pointer calls go through XTest.
//
// It handles: one window, any number of child views, timers that may be
// switched off from their own tick, waits that sleep instead of spinning,
// closing the window at any moment, also while a handler waits.
// It does not handle: other windows, Wayland without XWayland, alpha
// (LWA_ALPHA) beyond what a compositor makes of the window's opacity.
#pragma once

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gtk/color_key_shape.h"
#include "platform/gtk/event_loop.h"
#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_web_view.h"
#include "platform/widget_host.h"

namespace velumo::gtk {

/// Pixels decoded by gdk-pixbuf, shared by every picture loaded from the same
/// unchanged file. The first time they are painted on a window they move into
/// an X pixmap and the pixbuf is let go: from then on the X server holds them
/// and each draw is a copy within the server.
class DecodedPixels {
 public:
  explicit DecodedPixels(GObjectPtr<GdkPixbuf> pixbuf);
  /// The pixels as a surface of `window`'s kind, made on the first call.
  cairo_surface_t* surface(GdkWindow* window);
  /// Where the picture holds pixels of colour `rgb` (0xRRGGBB), as rectangles
  /// in its own coordinates; found again only when asked for another colour.
  const std::vector<ShapeRect>& pixels_of_colour(std::uint32_t rgb);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Coloured {
    std::uint32_t rgb;
    std::vector<ShapeRect> rects;
  };

  GObjectPtr<GdkPixbuf> pixbuf_;
  CairoSurfacePtr surface_;
  std::optional<Coloured> coloured_;
  int width_;
  int height_;
};

/// A picture decoded by gdk-pixbuf.
class PixbufPicture : public Picture {
 public:
  explicit PixbufPicture(std::shared_ptr<DecodedPixels> pixels) : pixels_(std::move(pixels)) {}
  const std::shared_ptr<DecodedPixels>& pixels() const { return pixels_; }
  int width() const override { return pixels_->width(); }
  int height() const override { return pixels_->height(); }

 private:
  std::shared_ptr<DecodedPixels> pixels_;
};

/// Decodes JPEG bytes; `name` names them in the error thrown when that fails.
/// Refuses pictures too large to hold before it allocates them.
std::unique_ptr<PixbufPicture> decode_jpeg(std::span<const std::byte> jpeg,
                                           const std::string& name);

class GtkWidgetHost : public WidgetHost {
 public:
  /// Opens the X display through GDK's X11 backend. Prints one line and
  /// returns false when there is none.
  static bool init_toolkit();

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
  std::int32_t GetWindowLongA(WindowHandle window, int index) override;
  std::int32_t SetWindowLongA(WindowHandle window, int index, std::int32_t value) override;
  bool SetLayeredWindowAttributes(WindowHandle window, ColorRef key, std::uint8_t alpha,
                                  std::uint32_t flags) override;
  bool SetCursorPos(int x, int y) override;
  void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                   std::uintptr_t extra_info) override;
  void stop_timer(TimerId timer) override;
  void process_pending_events() override;
  void set_text(ViewId field, TextView text) override;
  Text text(ViewId field) override;
  std::unique_ptr<Picture> load_picture(TextView path) override;
  std::unique_ptr<Picture> decode_picture(std::span<const std::byte> jpeg, TextView name) override;
  void set_picture(ViewId view, std::unique_ptr<Picture> picture) override;
  Text program_directory() override;

 private:
  /// Who a file is: a picture loaded again from the same unchanged file
  /// shares the pixels decoded the last time while they are still shown.
  struct FileIdentity {
    std::string path;
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;
    bool operator==(const FileIdentity& other) const;
  };
  struct RecentPicture {
    FileIdentity file;
    std::weak_ptr<DecodedPixels> pixels;
  };

  struct PictureView {
    int left;
    int top;
    std::unique_ptr<PixbufPicture> picture;
  };
  struct TextField {
    GtkWidget* entry;
    Text text;  // whole, beyond what the entry can hold
    bool setting = false;
    SignalConnection changed;
  };
  struct Timer {
    GtkWidgetHost* host;
    guint source = 0;
    std::function<void()> on_tick;
  };

  void require_window() const;
  bool is_our_window(WindowHandle window);
  ViewId next_view() { return ViewId{next_view_++}; }
  void schedule_shape_update();
  void apply_shape(const std::vector<ShapeRect>* rects);
  /// An unmapped X window on which a new shape is composed before it is swapped in.
  unsigned long shape_scratch_window();
  static gboolean on_draw(GtkWidget* widget, cairo_t* cairo, gpointer self);
  void paint_key_of_picture(cairo_t* cairo, const PictureView& view);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_size_allocate(GtkWidget*, GdkRectangle*, gpointer self);
  static gboolean on_child_draw(GtkWidget*, cairo_t*, gpointer self);
  static void on_entry_changed(GtkEditable* editable, gpointer field);
  static gboolean on_timer(gpointer timer);
  static gboolean on_shape_timeout(gpointer self);

  EventLoop loop_;
  WebEngine engine_;
  GtkWindow* window_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  std::vector<SignalConnection> connections_;
  std::vector<std::unique_ptr<GtkWebView>> web_views_;
  std::map<ViewId, PictureView> pictures_;
  std::optional<RecentPicture> recent_picture_;
  std::map<ViewId, std::unique_ptr<TextField>> text_fields_;
  std::vector<std::unique_ptr<Timer>> timers_;
  int next_view_ = 1;

  GdkRGBA background_{1, 1, 1, 1};
  std::int32_t ex_style_ = 0;
  bool colour_key_on_ = false;
  std::uint32_t key_rgb_ = 0;  // 0xRRGGBB
  bool shaped_ = false;
  bool rendering_ = false;
  guint shape_source_ = 0;
  unsigned long shape_scratch_ = 0;  // X window id, made on first use
  gint64 last_shape_update_ = 0;
  std::vector<guint> signal_sources_;
};

}  // namespace velumo::gtk

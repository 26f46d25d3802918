// The window's client area: a GtkFixed (window_frame.h's new_client_area())
// that holds the views and paints, beneath them, the background colour and
// the picture views.
//
// It handles: any number of picture views, pictures replaced many times
// before the window draws again (only the last is decoded and drawn; a run
// that ends where it began draws nothing), pictures that do not fit in
// memory (the background shows where they would be, and one error says
// so), frames that redraw a moving page's part alone (the background is
// painted only where no opaque picture covers it), the colour key's
// offscreen drawing (colour_key_shape.h): it tells the shape where the
// pages draw, and paints pictures as the key's search sees them.
// It does not handle: the views' own drawing, the window around it.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gtk/colour_key_shape.h"
#include "platform/gtk/gtk_picture.h"
#include "platform/gtk/key_search.h"
#include "platform/rules/view_registry.h"
#include "platform/widget_host.h"

namespace velumo::gtk {

class ClientArea {
 public:
  /// A new client area, for the caller to put into the window (GTK holds
  /// it, as it holds gtk_fixed_new()'s).
  ClientArea();
  /// The widget stays with the window, painting nothing of its own.
  ~ClientArea();
  ClientArea(const ClientArea&) = delete;
  ClientArea& operator=(const ClientArea&) = delete;

  /// The widget: a GtkFixed.
  GtkWidget* widget() const { return fixed_; }
  /// The colour key's shape found in this client area: it is told when the
  /// pages draw and when the backdrop changes. Set before the window shows;
  /// it must outlive this.
  void set_shape(ColourKeyShape* shape) { shape_ = shape; }
  /// Has `then` run once, as the client area next paints on the screen (not
  /// for the colour key), before it paints; with null, nothing.
  void on_next_paint(std::function<void()> then) { next_paint_ = std::move(then); }

  /// Puts `child` at `rect` (layout units), to be shown with the window when
  /// `shown`.
  void put(GtkWidget* child, const PixelRect& rect, bool shown);
  /// Puts a page's widget as put() does, showing it at once when `shown`:
  /// where it draws, the colour key is found again.
  void put_page(GtkWidget* page, const PixelRect& rect, bool shown);

  /// Paints `colour` where no picture lies.
  void set_background(ColorRef colour);
  /// A picture view `id` at (left, top) showing `picture`.
  void add_picture(ViewId id, int left, int top, std::unique_ptr<Picture> picture);
  /// Picture view `id` shows `picture` from now on; throws Error when there
  /// is no such view.
  void set_picture(ViewId id, std::unique_ptr<Picture> picture);

 private:
  struct PictureView {
    int left;
    int top;
    std::unique_ptr<PixbufPicture> picture;
    std::weak_ptr<DecodedPixels> settled;  // what the window was last asked to draw
  };

  static void on_paint(GtkWidget* widget, cairo_t* cairo, void* self);
  void paint(GtkWidget* widget, cairo_t* cairo);
  /// Whether all of `drawn` (the client area's units) lies on one opaque picture.
  bool covered_by_a_picture(GtkWidget* widget, const GdkRectangle& drawn);
  static gboolean on_settle_pictures(gpointer self);
  void settle_pictures();
  void schedule_shape_update();

  GtkWidget* fixed_;
  ColourKeyShape* shape_ = nullptr;
  std::function<void()> next_paint_;
  std::vector<GtkWidget*> shown_pages_;  // the engine's widgets of the shown views
  GdkRGBA background_{1, 1, 1, 1};
  ViewRegistry<PictureView> pictures_{"picture view"};
  // Pictures replaced since the program's code last gave the loop back, and
  // the source that lets them go then. Until it does, a file shown again
  // shares their pixels: a run that replaces a picture a few times and ends
  // where it began decodes and draws nothing.
  std::vector<std::unique_ptr<PixbufPicture>> replaced_;
  guint settle_source_ = 0;
  bool said_out_of_memory_ = false;  // a picture could not be shown
};

}  // namespace velumo::gtk

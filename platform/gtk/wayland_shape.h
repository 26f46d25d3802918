// The colour key of a GTK window on Wayland. A Wayland program cannot shape
// its surface; it draws with alpha and says where it takes input. The
// window has an RGBA visual and a transparent background; the client area's
// cut pixels are painted fully transparent after everything else is drawn,
// and the window's input region is the frame GTK draws (the title bar, its
// resize borders) and the client area's pixels that stay. That region is
// given to GTK (window_frame.h), which sets the surface's region itself
// whenever its frame changes and keeps the cut-out in it.
//
// It handles: any compositor (the cut pixels show what lies beneath and
// pass the pointer to it), GTK's client-side title bar, which keeps the
// caption and takes input, a desktop scale (the input region is counted in
// the layout's units: a unit takes input where any of its pixels stays).
// It does not handle: finding the key colour (key_search.h does, as on X).
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/shape_applier.h"

namespace velumo::gtk {

class WaylandShape : public ShapeApplier {
 public:
  /// `window` is the top-level window, `client` the widget that fills its
  /// client area; both must outlive this. Gives the window an RGBA visual
  /// and a transparent background: call before the window is realized.
  WaylandShape(GtkWindow* window, GtkWidget* client);
  ~WaylandShape() override;
  WaylandShape(const WaylandShape&) = delete;
  WaylandShape& operator=(const WaylandShape&) = delete;

  // ^ShapeApplier
  void apply(const std::vector<ShapeRect>* rects) override;

 private:
  static gboolean on_window_draw(GtkWidget* widget, cairo_t* cairo, gpointer self);
  void clear_cut_pixels(cairo_t* cairo);
  void set_input_region();

  GtkWindow* window_;
  GtkWidget* client_;
  bool keyed_ = false;
  std::vector<ShapeRect> kept_;  // device pixels of the client area
  glib::SignalConnection draw_;
};

}  // namespace velumo::gtk

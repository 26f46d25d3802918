// The colour key of a GTK window on X11: the window's X shapes, bounding
// (what is drawn) and input (where the pointer counts), become the client
// area's pixels that the key's search leaves, and the frame GTK draws
// around it (window_frame.h): its title bar, never the shadow a compositing
// window manager has GTK draw around it.
//
// It handles: shapes of any number of rectangles (in as many requests as
// an X server without BIG-REQUESTS takes), changing both shapes in step so
// that no other client sees one changed and not the other, or a half-made
// shape; a desktop scale; GTK's own input region for the frame, which it
// sets again whenever the frame changes (given the same cut-out). It is the
// one place that sends shape requests to the X server.
// It does not handle: finding the key colour (colour_key_shape.h), or
// displays without X shapes (wayland_shape.h).
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "platform/gtk/shape_applier.h"

namespace velumo::gtk {

class XShape : public ShapeApplier {
 public:
  /// `window` is the top-level window, `client` the widget that fills its
  /// client area; both must outlive this.
  XShape(GtkWindow* window, GtkWidget* client) : window_(window), client_(client) {}
  ~XShape() override;
  XShape(const XShape&) = delete;
  XShape& operator=(const XShape&) = delete;

  // ^ShapeApplier
  void apply(const std::vector<ShapeRect>* rects) override;

 private:
  unsigned long scratch_window();

  GtkWindow* window_;
  GtkWidget* client_;
  unsigned long scratch_ = 0;  // X window id, made on first use
};

}  // namespace velumo::gtk

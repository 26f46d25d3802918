#include "platform/gtk/x_shape.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstddef>

#include "platform/gtk/cairo_ptr.h"
#include "platform/gtk/window_frame.h"

namespace velumo::gtk {
namespace {

// X servers without BIG-REQUESTS refuse shape requests of more than about
// 32,000 rectangles; a larger shape goes in several requests.
constexpr std::size_t kMostRectsPerRequest = 16'000;

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

}  // namespace

XShape::~XShape() {
  if (scratch_) XDestroyWindow(x_display(), scratch_);
}

// A new shape is first composed on a window of its own that nobody sees, in
// as many requests as it takes: the client area's rectangles where it lies
// in the window, and the frame GTK draws around it (its title bar; never the
// shadow, which a compositor would otherwise show and give clicks to). Then
// it replaces the window's shapes in three requests under a server grab, so
// no other client ever sees a half-made shape, or the bounding and input
// shapes out of step. The order keeps every drawn pixel taking input at
// every moment: input grows to old and new, the drawn shape becomes the new
// one, then input follows it. First, GTK is given the same input region: it
// sets its own for the frame whenever the frame changes, and keeps ours in it
// (in the layout's units: at a desktop scale a unit takes input where any of
// its pixels stays; the X server meets the input shape with the drawn one,
// so only the drawn pixels take input all the same). With no key, GTK's
// region alone is the input shape again.
void XShape::apply(const std::vector<ShapeRect>* rects) {
  GtkWidget* window = GTK_WIDGET(window_);
  const int scale = gtk_widget_get_scale_factor(client_);
  GdkDisplay* gdk_display = gdk_display_get_default();
  Display* display = x_display();
  const Window xid = GDK_WINDOW_XID(gtk_widget_get_window(window));
  keep_input(window, client_, rects, scale);
  if (!rects) {
    gdk_x11_display_grab(gdk_display);
    XShapeCombineMask(display, xid, ShapeBounding, 0, 0, None, ShapeSet);
    gdk_x11_display_ungrab(gdk_display);
    XFlush(display);
    return;
  }
  const Window composed = scratch_window();
  const cairo_rectangle_int_t client = client_place(window, client_);
  std::vector<XRectangle> chunk;
  std::size_t done = 0;
  do {
    const std::size_t count = std::min(kMostRectsPerRequest, rects->size() - done);
    chunk.clear();
    for (std::size_t i = done; i < done + count; ++i) {
      const ShapeRect& r = (*rects)[i];
      chunk.push_back(XRectangle{static_cast<short>(r.x), static_cast<short>(r.y),
                                 static_cast<unsigned short>(r.width),
                                 static_cast<unsigned short>(r.height)});
    }
    XShapeCombineRectangles(display, composed, ShapeBounding, client.x * scale, client.y * scale,
                            chunk.data(), static_cast<int>(chunk.size()),
                            done == 0 ? ShapeSet : ShapeUnion, YXBanded);
    done += count;
  } while (done < rects->size());
  CairoRegionPtr frame(cairo_region_create());
  add_frame(frame.get(), window, client_);
  chunk.clear();
  for (int i = 0; i < cairo_region_num_rectangles(frame.get()); ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(frame.get(), i, &r);
    chunk.push_back(XRectangle{static_cast<short>(r.x * scale), static_cast<short>(r.y * scale),
                               static_cast<unsigned short>(r.width * scale),
                               static_cast<unsigned short>(r.height * scale)});
  }
  if (!chunk.empty())
    XShapeCombineRectangles(display, composed, ShapeBounding, 0, 0, chunk.data(),
                            static_cast<int>(chunk.size()), ShapeUnion, YXBanded);
  gdk_x11_display_grab(gdk_display);
  XShapeCombineShape(display, xid, ShapeInput, 0, 0, composed, ShapeBounding, ShapeUnion);
  XShapeCombineShape(display, xid, ShapeBounding, 0, 0, composed, ShapeBounding, ShapeSet);
  XShapeCombineShape(display, xid, ShapeInput, 0, 0, composed, ShapeBounding, ShapeSet);
  gdk_x11_display_ungrab(gdk_display);
  XFlush(display);
}

unsigned long XShape::scratch_window() {
  if (!scratch_) {
    // Never mapped: it holds a shape and nothing else. The server keeps a
    // shape whole, whatever the window's own size.
    Display* display = x_display();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    scratch_ = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  }
  return scratch_;
}

}  // namespace velumo::gtk

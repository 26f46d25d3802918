// Where a window's client area lies within the window GTK draws, and the
// parts of that window around it. The window draws its own title bar (GTK's
// client-side decorations) on every display, so the top-level surface holds
// the title bar, any border and, with a compositor, a shadow around them;
// the client area is a widget inside it.
//
// It handles: a window that draws nothing of its own beneath a client area
// that paints itself opaque, that client area and its painter, its place, the frame GTK draws
// (the title bar and the other children of the window that are not the
// client area, never the shadow), and the window's input region with the
// key's cut-out, given to GTK itself so that it survives every time GTK sets
// the region for its frame (GTK intersects it with its own).
// It does not handle: the X shapes (x_shape.h), painting the client
// area (client_area.h) or the cut-out's pixels (wayland_shape.h).
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "platform/rules/colour_key_bands.h"

namespace velumo::gtk {

/// A new top-level window, drawn as GTK draws its windows but for a part
/// that lies wholly inside the child given to set_opaque_client(): there the
/// child and what lies on it are drawn, not the window's background and
/// decoration beneath them. For a client area that paints every one of its
/// pixels opaque, whose moving views would otherwise have the window's CSS
/// (the rounded corners of its frame) painted under them on every frame.
/// GTK holds it, as it holds gtk_window_new()'s, until it is destroyed.
GtkWidget* new_window();
/// Makes `client`, a child of `window` (made by new_window()), the part that
/// paints itself opaque; with null, none.
void set_opaque_client(GtkWidget* window, GtkWidget* client);

/// What paints a client area beneath its children: called with the client
/// area, the cairo context it is drawn with and the data given.
using PaintBeneath = void (*)(GtkWidget* client, cairo_t* cairo, void* data);

/// A new client area for set_opaque_client(): a GtkFixed that, each time it
/// is drawn, has `paint` paint beneath its children first, as a "draw"
/// handler would, but without the signal emission that a handler costs on
/// every frame a page draws. `paint` must not throw. GTK holds it, as it
/// holds gtk_fixed_new()'s.
GtkWidget* new_client_area(PaintBeneath paint, void* data);
/// Has `client` (made by new_client_area()) paint nothing of its own from now
/// on: its painter's data is going.
void stop_painting(GtkWidget* client);

/// The place of `client` within the top-level `window`'s surface, in
/// layout units, and its size.
cairo_rectangle_int_t client_place(GtkWidget* window, GtkWidget* client);

/// Adds to `region` (layout units of the window's surface) the children of
/// `window` that GTK draws around `client`: the title bar.
void add_frame(cairo_region_t* region, GtkWidget* window, GtkWidget* client);

/// Makes `window` take input everywhere GTK lets it (its frame, its resize
/// borders) except at the pixels of `client` that are cut out: with `kept`
/// (device pixels of the client area at `scale`) the client area takes
/// input only where they are (a unit where any of its pixels stays); with
/// nothing, everywhere again.
void keep_input(GtkWidget* window, GtkWidget* client, const std::vector<ShapeRect>* kept,
                int scale);

}  // namespace velumo::gtk

// Decoded pictures as cairo surfaces. On X11 a picture goes into a pixmap of
// the X server, written strip by strip so that no second copy of the whole
// picture is made on our side, and through memory that is given back at the
// end: cairo's own upload goes through a shared-memory pool whose pages stay
// with the program for good.
//
// It handles: pictures up to the largest size decode_jpeg() lets through,
// X servers without MIT-SHM or too far away to share memory, servers that
// refuse a pixmap. It does not handle: pictures with alpha (JPEG has none).
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/cairo_ptr.h"

namespace velumo::gtk {

using namespace velumo::glib;

/// The pixels of `pixbuf` in a surface like `window`'s: on X11 a pixmap of
/// the window's depth, one pixel of it for each of the picture's at every
/// desktop scale (drawing it enlarges it). A plain image surface where the
/// window makes none or the X server has no room for it; null when memory
/// runs out here too.
CairoSurfacePtr picture_surface(GdkWindow* window, GdkPixbuf* pixbuf);

/// Rows [first, first + count) of a picture into the top of `strip` (a plain
/// image surface, CAIRO_FORMAT_RGB24, as wide and at least `count` rows
/// high), from `pixbuf` or else read back from `source`.
void picture_rows(GdkPixbuf* pixbuf, cairo_surface_t* source, int first, int count,
                  cairo_surface_t* strip);

}  // namespace velumo::gtk

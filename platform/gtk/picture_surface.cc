#include "platform/gtk/picture_surface.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>

namespace velumo::gtk {
namespace {

// Pictures go to the X server in strips of this many rows.
constexpr int kStripRows = 64;

// Copies rows [first, first + count) of `pixbuf` into the top of `image`
// (CAIRO_FORMAT_RGB24, as wide and at least `count` rows high). JPEG
// pictures have no alpha: every pixel is opaque.
void copy_rows(GdkPixbuf* pixbuf, int first, int count, cairo_surface_t* image) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int from_stride = gdk_pixbuf_get_rowstride(pixbuf);
  const int to_stride = cairo_image_surface_get_stride(image);
  const guchar* from = gdk_pixbuf_read_pixels(pixbuf);
  cairo_surface_flush(image);
  unsigned char* to = cairo_image_surface_get_data(image);
  for (int y = 0; y < count; ++y) {
    const guchar* in = from + static_cast<std::ptrdiff_t>(first + y) * from_stride;
    auto* out = reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(y) * to_stride);
    for (int x = 0; x < width; ++x, in += channels) {
      out[x] = 0xFF000000u | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
    }
  }
  cairo_surface_mark_dirty(image);
}

// Whether rows of cairo's RGB24 pixels can go into `surface` as they stand:
// an X pixmap of depth 24 whose pixels are 32-bit words 0x00RRGGBB in this
// machine's byte order.
bool takes_rgb24_words(cairo_surface_t* surface) {
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_XLIB) return false;
  if (cairo_xlib_surface_get_depth(surface) != 24) return false;
  Display* display = cairo_xlib_surface_get_display(surface);
  const Visual* visual = cairo_xlib_surface_get_visual(surface);
  const int native_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if (!visual || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
      visual->blue_mask != 0xFF || ImageByteOrder(display) != native_order)
    return false;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool words = false;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == 24) words = formats[i].bits_per_pixel == 32;
  }
  if (formats) XFree(formats);
  return words;
}

// A pixmap that takes RGB24 words, and one strip of rows on its way there.
// The strip lies in a shared-memory segment the X server reads from where
// the server shares memory with us; the segment is removed as soon as the
// server has attached it, so it is gone with the strip whatever happens.
// Elsewhere the rows travel in the requests themselves.
class PixmapWriter {
 public:
  PixmapWriter(GdkDisplay* gdk_display, cairo_surface_t* pixmap, int width)
      : display_(cairo_xlib_surface_get_display(pixmap)),
        visual_(cairo_xlib_surface_get_visual(pixmap)),
        pixmap_(cairo_xlib_surface_get_drawable(pixmap)),
        gc_(XCreateGC(display_, pixmap_, 0, nullptr)),
        width_(width) {
    if (!share(gdk_display))
      strip_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, kStripRows));
  }
  ~PixmapWriter() {
    strip_.reset();
    if (shared_) {
      XShmDetach(display_, &segment_);
      XSync(display_, False);
    }
    if (segment_.shmaddr) shmdt(segment_.shmaddr);
    XFreeGC(display_, gc_);
  }
  PixmapWriter(const PixmapWriter&) = delete;
  PixmapWriter& operator=(const PixmapWriter&) = delete;

  /// The strip to fill before write(); null when memory ran out.
  cairo_surface_t* strip() const {
    return cairo_surface_status(strip_.get()) == CAIRO_STATUS_SUCCESS ? strip_.get() : nullptr;
  }
  /// Writes the first `rows` rows of the strip at row `first` of the pixmap;
  /// false when Xlib could not make the image request (out of memory).
  bool write(int first, int rows) {
    char* data = reinterpret_cast<char*>(cairo_image_surface_get_data(strip_.get()));
    const auto width = static_cast<unsigned>(width_);
    XImage* image = shared_ ? XShmCreateImage(display_, visual_, 24, ZPixmap, data, &segment_,
                                              width, static_cast<unsigned>(rows))
                            : XCreateImage(display_, visual_, 24, ZPixmap, 0, data, width,
                                           static_cast<unsigned>(rows), 32,
                                           cairo_image_surface_get_stride(strip_.get()));
    if (!image) return false;
    if (shared_) {
      XShmPutImage(display_, pixmap_, gc_, image, 0, 0, 0, first, width,
                   static_cast<unsigned>(rows), False);
      XSync(display_, False);  // the server has read the strip before it is filled again
    } else {
      XPutImage(display_, pixmap_, gc_, image, 0, 0, 0, first, width, static_cast<unsigned>(rows));
    }
    image->data = nullptr;  // the strip's, not Xlib's to free
    XDestroyImage(image);
    return true;
  }

 private:
  bool share(GdkDisplay* gdk_display) {
    if (!XShmQueryExtension(display_)) return false;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width_);
    segment_.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(stride) * kStripRows, IPC_CREAT | 0600);
    if (segment_.shmid < 0) return false;
    void* address = shmat(segment_.shmid, nullptr, 0);
    if (address != reinterpret_cast<void*>(-1)) {
      segment_.shmaddr = static_cast<char*>(address);
      segment_.readOnly = True;
      // A server on another machine refuses the segment: that is found here.
      gdk_x11_display_error_trap_push(gdk_display);
      XShmAttach(display_, &segment_);
      XSync(display_, False);
      shared_ = gdk_x11_display_error_trap_pop(gdk_display) == 0;
    }
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!shared_) return false;
    strip_.reset(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(address), CAIRO_FORMAT_RGB24, width_, kStripRows, stride));
    return true;
  }

  Display* display_;
  Visual* visual_;
  Drawable pixmap_;
  GC gc_;
  int width_;
  XShmSegmentInfo segment_{};
  bool shared_ = false;
  CairoSurfacePtr strip_;
};

// Fills `surface` (as large as `pixbuf`) strip by strip: straight into the
// pixmap where it takes our pixels as they stand, through cairo otherwise.
// False when memory for a strip runs out.
bool upload(GdkDisplay* display, GdkPixbuf* pixbuf, cairo_surface_t* surface) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  if (takes_rgb24_words(surface)) {
    PixmapWriter writer(display, surface, width);
    if (!writer.strip()) return false;
    for (int first = 0; first < height; first += kStripRows) {
      const int rows = std::min(kStripRows, height - first);
      copy_rows(pixbuf, first, rows, writer.strip());
      if (!writer.write(first, rows)) return false;
    }
    cairo_surface_mark_dirty(surface);
    return true;
  }
  CairoSurfacePtr strip(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, kStripRows));
  if (cairo_surface_status(strip.get()) != CAIRO_STATUS_SUCCESS) return false;
  CairoPtr cairo(cairo_create(surface));
  cairo_set_operator(cairo.get(), CAIRO_OPERATOR_SOURCE);
  for (int first = 0; first < height; first += kStripRows) {
    const int rows = std::min(kStripRows, height - first);
    copy_rows(pixbuf, first, rows, strip.get());
    cairo_set_source_surface(cairo.get(), strip.get(), 0, first);
    cairo_rectangle(cairo.get(), 0, first, width, rows);
    cairo_fill(cairo.get());
  }
  cairo_surface_flush(surface);
  return true;
}

// The pixmap of a surface made by pixmap_surface(), freed with the surface.
struct OwnedPixmap {
  Display* display;
  Pixmap pixmap;
};

void free_pixmap(void* data) {
  auto* owned = static_cast<OwnedPixmap*>(data);
  XFreePixmap(owned->display, owned->pixmap);
  delete owned;
}

// A pixmap like `window`'s pixels that holds a picture pixel for pixel at
// any desktop scale: the draw enlarges it. (A surface similar to the window
// would be scale x scale times as large, with the picture in one corner.)
CairoSurfacePtr pixmap_surface(GdkWindow* window, int width, int height) {
  static const cairo_user_data_key_t kOwnedPixmap{};
  Display* display = GDK_WINDOW_XDISPLAY(window);
  GdkVisual* visual = gdk_window_get_visual(window);
  const Pixmap pixmap = XCreatePixmap(display, GDK_WINDOW_XID(window), static_cast<unsigned>(width),
                                      static_cast<unsigned>(height),
                                      static_cast<unsigned>(gdk_visual_get_depth(visual)));
  CairoSurfacePtr surface(cairo_xlib_surface_create(
      display, pixmap, gdk_x11_visual_get_xvisual(visual), width, height));
  auto owned = std::make_unique<OwnedPixmap>(OwnedPixmap{display, pixmap});
  if (cairo_surface_set_user_data(surface.get(), &kOwnedPixmap, owned.get(), free_pixmap) !=
      CAIRO_STATUS_SUCCESS) {
    XFreePixmap(display, pixmap);
    return nullptr;
  }
  owned.release();
  return surface;
}

}  // namespace

void picture_rows(GdkPixbuf* pixbuf, cairo_surface_t* source, int first, int count,
                  cairo_surface_t* strip) {
  if (pixbuf) {
    copy_rows(pixbuf, first, count, strip);
  } else {
    CairoPtr cairo(cairo_create(strip));
    cairo_set_source_surface(cairo.get(), source, 0, -first);
    cairo_set_operator(cairo.get(), CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cairo.get(), 0, 0, cairo_image_surface_get_width(strip), count);
    cairo_fill(cairo.get());
  }
  cairo_surface_flush(strip);
}

namespace {

// A plain image surface holding `pixbuf` whole; null when memory runs out.
CairoSurfacePtr picture_image(GdkPixbuf* pixbuf, int width, int height) {
  CairoSurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  picture_rows(pixbuf, nullptr, 0, height, image.get());
  return image;
}

}  // namespace

CairoSurfacePtr picture_surface(GdkWindow* window, GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  if (!window || !GDK_IS_X11_WINDOW(window)) return picture_image(pixbuf, width, height);
  // An X error would end the program: a pixmap the server cannot hold is
  // found here, within one round trip, and left for a plain surface.
  GdkDisplay* display = gdk_window_get_display(window);
  gdk_x11_display_error_trap_push(display);
  CairoSurfacePtr surface = pixmap_surface(window, width, height);
  const bool written = surface && cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS &&
                       upload(display, pixbuf, surface.get());
  const bool refused = gdk_x11_display_error_trap_pop(display) != 0;
  if (written && !refused) return surface;
  gdk_x11_display_error_trap_push(display);
  surface.reset();
  gdk_x11_display_error_trap_pop_ignored(display);
  return picture_image(pixbuf, width, height);
}

}  // namespace velumo::gtk

/*
 * Turns the GLib main loop until a condition holds, makes and decodes pictures, and watches and
 * works an X display from outside the toolkit. Waiting goes through pump_until, which runs the
 * default main context so that the code under test can act meanwhile. XProbe has an X connection
 * of its own, and WindowBelow and ShapeWatch each use a probe to count the events the server has
 * queued for them. Xlib buffers requests, so functions that change something on the display end
 * with a sync before control returns. Setup that fails throws std::runtime_error, while X protocol
 * errors are ignored.
 */
#include "tests/support/gui_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/glib/glib_ptr.h"

namespace velumo::testing {

// Asks `done` before the first turn of the loop, so a condition that already holds returns at
// once. It is asked again for the result, so one that comes true in the very turn that times out
// still counts. `done` is therefore called at least twice and must bear repeating.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  bool timed_out = false;
  guint source = g_timeout_add(
      static_cast<guint>(timeout.count()),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        // The source removes itself when it fires, which is why it is removed by hand below only
        // if it has not. Left in place after an early success, it would later write to a local
        // variable that no longer exists.
        return G_SOURCE_REMOVE;
      },
      &timed_out);
  // Wakes the loop now and then, for conditions that no event announces.
  guint poll = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && !timed_out) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(poll);
  if (!timed_out) g_source_remove(source);
  return done();
}

// The condition never holds, so the loop runs for the whole span. Unlike a sleep, this lets timers
// and window events be handled.
void pump_for(std::chrono::milliseconds span) {
  pump_until([] { return false; }, span);
}

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so the pattern has to be a writable string and holds the
  // real path afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "velumo-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code reports instead of throwing, which a destructor must not do. A
  // folder that cannot be removed is left behind.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// An empty optional unsets the variable for the scope, which is not the same as setting it to an
// empty string.
ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // Copied before the change below, which may invalidate the pointer getenv returned. If the
  // variable was not set, `before_` stays empty and the destructor unsets it again.
  if (const char* now = std::getenv(name_.c_str())) before_ = now;
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedVariable::~ScopedVariable() {
  if (before_) {
    setenv(name_.c_str(), before_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

namespace {

// JPEG loses detail even at quality 95, so tests should compare decoded colours with a tolerance,
// as close_colours does.
std::vector<std::byte> encode_jpeg(GdkPixbuf* pixbuf) {
  gchar* raw_buffer = nullptr;
  gsize size = 0;
  GError* raw_error = nullptr;
  const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &raw_buffer, &size, "jpeg", &raw_error,
                                               "quality", "95", nullptr);
  // Both results are owned from here on, so neither leaks when the next line throws.
  glib::GCharPtr buffer(raw_buffer);
  glib::GErrorPtr error(raw_error);
  if (!saved) throw std::runtime_error(std::string("cannot encode a JPEG: ") + error->message);
  return std::vector<std::byte>(reinterpret_cast<std::byte*>(buffer.get()),
                                reinterpret_cast<std::byte*>(buffer.get()) + size);
}

}  // namespace

std::vector<std::byte> jpeg_bytes(int width, int height, std::uint32_t rgb) {
  glib::GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
  // The fill colour is RGBA while `rgb` is 0xRRGGBB, so it moves up one byte and gets full
  // opacity: 0x336699 becomes 0x336699FF.
  gdk_pixbuf_fill(pixbuf.get(), rgb << 8 | 0xFF);
  return encode_jpeg(pixbuf.get());
}

std::vector<std::byte> jpeg_bytes(int width, int height,
                                  const std::function<std::uint32_t(int x, int y)>& rgb) {
  glib::GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
  // Rows may be padded: 5 pixels take 15 bytes, yet the next row may begin 16 bytes on. Offsets
  // therefore use the stride and not width * 3.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t colour = rgb(x, y);
      guchar* p = pixels + y * stride + x * 3;
      p[0] = static_cast<guchar>(colour >> 16);
      p[1] = static_cast<guchar>(colour >> 8);
      p[2] = static_cast<guchar>(colour);
    }
  }
  return encode_jpeg(pixbuf.get());
}

// Gives the colours as 0xRRGGBB, row by row from the top, so the pixel at (x, y) is at index y *
// width + x.
std::vector<std::uint32_t> decoded_pixels(const std::vector<std::byte>& bytes) {
  glib::GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("jpeg", nullptr));
  // The loader must be closed before its picture is complete, and closing also reports data that
  // ended too soon.
  const bool decoded =
      loader &&
      gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                              bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader.get(), nullptr);
  // Belongs to the loader, so it is not wrapped in an owning pointer and is valid only while the
  // loader lives.
  GdkPixbuf* pixbuf = decoded ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  if (!pixbuf) throw std::runtime_error("cannot decode a JPEG of the tests");
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  std::vector<std::uint32_t> colours;
  colours.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      colours.push_back(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
    }
  }
  return colours;
}

// Falls back to 1 when GDK_SCALE is unset, not a number (atol gives 0), zero or negative.
int desktop_scale() {
  const char* scale = std::getenv("GDK_SCALE");
  const long value = scale ? std::atol(scale) : 0;
  return value > 0 ? static_cast<int>(value) : 1;
}

void write_file(const std::string& path, const std::vector<std::byte>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  // An empty vector may have a null data pointer, so fwrite is skipped and an empty file is left.
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Buffered bytes may reach the disk only on closing, so a failed fclose counts as a failed
  // write. It stands first in the condition so that the file is closed even when fwrite fell
  // short.
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

namespace {

// Windows of other clients come and go while a probe looks at them: an
// error about one that is gone is no reason to end the test.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// A busy Xvfb now and then fails a connection outright (seen in long
// benchmark runs, with no word from the server): it is tried again for a
// while before the caller is told.
Display* open_display() {
  const char* name = std::getenv("DISPLAY");
  // Fifty attempts with a pause of 100 ms after each make about five seconds of waiting before it
  // throws.
  for (int attempt = 1; attempt <= 50; ++attempt) {
    if (Display* display = XOpenDisplay(nullptr)) {
      if (attempt > 1)
        std::fprintf(stderr, "XProbe: the X display answered on attempt %d\n", attempt);
      return display;
    }
    g_usleep(100'000);
  }
  throw std::runtime_error(std::string("cannot open the X display ") +
                           (name ? name : "(DISPLAY unset)"));
}

}  // namespace

// The error handler belongs to the whole process and not to this connection: it also covers the
// toolkit's own display and stays after the probe is gone. Xlib's default handler would end the
// process.
XProbe::XProbe() : display_(open_display()) { XSetErrorHandler(ignore_x_error); }

XProbe::~XProbe() { XCloseDisplay(display_); }

XProbe::Geometry XProbe::geometry(XWindow window) {
  Window root, child;
  int x, y, root_x, root_y;
  unsigned width, height, border, depth;
  XGetGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth);
  // XGetGeometry gives a position relative to the parent, which may be a window manager's frame.
  // Translating the window's own (0, 0) gives its place on the screen.
  XTranslateCoordinates(display_, window, root, 0, 0, &root_x, &root_y, &child);
  return {root_x, root_y, static_cast<int>(width), static_cast<int>(height)};
}

// Finds the content of `width` x `height` inside a window that may also hold shadows, borders and
// a title bar. The title bar's height is unknown, so the top is measured up from the bottom edge.
// A window of 860x680 at (100, 50) with extents 30, 30, 20, 40 and content of 800x550 has a border
// of (860 - 60 - 800) / 2 = 0, so its content starts at x = 130 and y = 50 + 680 - 40 - 550 = 140.
XProbe::Geometry XProbe::client_area(XWindow window, int width, int height) {
  const Geometry whole = geometry(window);
  // Stays all zero when the window lacks the property, which then counts as having no shadow.
  long extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, XInternAtom(display_, "_GTK_FRAME_EXTENTS", False), 0,
                         4, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    // Xlib hands out items of format 32 as an array of long, even where a long has 64 bits, so
    // they must not be read as 32-bit integers.
    if (format == 32 && count == 4) std::copy_n(reinterpret_cast<long*>(data), 4, extents);
    XFree(data);
  }
  const int border = static_cast<int>(whole.width - extents[0] - extents[1] - width) / 2;
  return {whole.x + static_cast<int>(extents[0]) + border,
          whole.y + whole.height - static_cast<int>(extents[3]) - border - height, width, height};
}

std::pair<int, int> XProbe::pointer() {
  Window root, child;
  int root_x, root_y, x, y;
  unsigned mask;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &root_x, &root_y, &x, &y,
                &mask);
  return {root_x, root_y};
}

namespace {

int x_shape(ShapeKind kind) { return kind == ShapeKind::bounding ? ShapeBounding : ShapeInput; }

}  // namespace

// Waits until the server has handled all that was sent. False keeps the events already queued,
// which the counting functions still need.
void XProbe::sync() { XSync(display_, False); }

// The server gives rectangles relative to the window, and `origin` is subtracted from them, so the
// result can be relative to a point inside it, such as the corner of its content. The rectangles
// are copied, so many points can be tested without asking the server again.
XProbe::Shape XProbe::shape(XWindow window, ShapeKind kind, std::pair<int, int> origin) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(display_, window, x_shape(kind), &count, &ordering);
  std::vector<Shape::Rect> copied;
  for (int i = 0; i < count; ++i)
    copied.push_back({rects[i].x - origin.first, rects[i].y - origin.second, rects[i].width,
                      rects[i].height});
  if (rects) XFree(rects);
  return Shape(std::move(copied));
}

bool XProbe::Shape::contains(int x, int y) const {
  for (const Rect& r : rects_) {
    // The right and bottom edges are outside: a rectangle at x = 10 with a width of 5 covers 10 to
    // 14.
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
  }
  return false;
}

// Fetches the whole shape on each call; to test many points, take shape() once and ask that.
bool XProbe::in_shape(XWindow window, ShapeKind kind, int x, int y) {
  return shape(window, kind).contains(x, y);
}

int XProbe::shape_rects(XWindow window, ShapeKind kind) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(display_, window, x_shape(kind), &count, &ordering);
  if (rects) XFree(rects);
  return count;
}

WindowBelow::WindowBelow(int x, int y, int width, int height) {
  Display* display = probe_.display();
  XSetWindowAttributes attributes{};
  // Keeps the window manager from framing or moving the window, so it stays exactly at the
  // position given.
  attributes.override_redirect = True;
  attributes.event_mask = ButtonPressMask;
  attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
  window_ =
      XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWEventMask | CWBackPixel, &attributes);
  XMapWindow(display, window_);
  XSync(display, False);
}

WindowBelow::~WindowBelow() {
  XDestroyWindow(probe_.display(), window_);
  XSync(probe_.display(), False);
}

// Gives the total since the window was made, not since the last call. The sync first brings in
// presses the server has already handled but this connection has not yet read.
int WindowBelow::presses() {
  XSync(probe_.display(), False);
  XEvent event;
  while (XCheckWindowEvent(probe_.display(), window_, ButtonPressMask, &event)) ++presses_;
  return presses_;
}

ShapeWatch::ShapeWatch(XWindow window) : window_(window) {
  int error_base = 0;
  // Extension events get their numbers from the server at run time, so the base asked for here is
  // needed to recognise ShapeNotify in changes().
  if (!XShapeQueryExtension(probe_.display(), &event_base_, &error_base))
    throw std::runtime_error("the X server has no SHAPE extension");
  XShapeSelectInput(probe_.display(), window_, ShapeNotifyMask);
  // Makes sure the selection is in force before the constructor returns, so a change made right
  // afterwards is not missed.
  probe_.sync();
}

int ShapeWatch::changes() {
  probe_.sync();
  XEvent event;
  while (XCheckTypedWindowEvent(probe_.display(), window_, event_base_ + ShapeNotify, &event))
    ++changes_;
  return changes_;
}

// Gives -1 when the window does not state its process or states it in another form. The property
// is written by the client itself.
long XProbe::window_pid(XWindow window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), 0, 1, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && format == 32 && count == 1) {
    pid = *reinterpret_cast<long*>(data);
  }
  if (data) XFree(data);
  return pid;
}

// A negative `pid` matches windows of any process.
XWindow XProbe::find_window(const std::string& title, long pid) {
  return find_window_in(DefaultRootWindow(display_), title, pid, 0);
}

// A window manager that reparents puts each top-level window in a frame of
// its own, a few levels below the root.
XWindow XProbe::find_window_in(XWindow parent_window, const std::string& title, long pid,
                               int depth) {
  // The root's children are looked at with depth 0 and calls go down to depth 3, so windows up to
  // four levels below the root can be found.
  constexpr int kDeepestFrame = 3;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  XWindow found = 0;
  if (!XQueryTree(display_, parent_window, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    // A window may have gone since the tree was read, in which case the call fails and it is
    // passed over. One that is not viewable is skipped with everything inside it.
    if (!XGetWindowAttributes(display_, children[i], &attributes) ||
        attributes.map_state != IsViewable)
      continue;
    char* name = nullptr;
    if (XFetchName(display_, children[i], &name) && name) {
      if (title == name && (pid < 0 || window_pid(children[i]) == pid)) found = children[i];
      // A window with a name is not searched further, whether it matched or not; only nameless
      // ones are taken for frames and descended into.
      XFree(name);
    } else if (depth < kDeepestFrame) {
      found = find_window_in(children[i], title, pid, depth + 1);
    }
  }
  if (children) XFree(children);
  return found;
}

// Asks the client to close, as a window manager's close button does, instead of destroying the
// window. The client may still refuse or take its time, so wait for the outcome separately.
void XProbe::close_window(XWindow window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

std::uint32_t XProbe::screen_pixel(int x, int y) {
  // Reading from the root window gives what the screen shows at that point, whichever window it
  // belongs to.
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
  // The 0 returned here looks the same as black; screen_pixels throws instead.
  if (!image) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return static_cast<std::uint32_t>(pixel & 0xFFFFFF);
}

// Fetches the area in one request, far quicker than screen_pixel for each point, and gives it row
// by row like decoded_pixels, so both can be compared index by index.
std::vector<std::uint32_t> XProbe::screen_pixels(int x, int y, int width, int height) {
  XImage* image =
      XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("cannot read the screen");
  std::vector<std::uint32_t> colours;
  colours.reserve(static_cast<std::size_t>(width) * height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column)
      colours.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF));
  }
  XDestroyImage(image);
  return colours;
}

std::uint32_t picture_pixel(const std::string& path, int x, int y) {
  GError* raw_error = nullptr;
  glib::GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_file(path.c_str(), &raw_error));
  glib::GErrorPtr error(raw_error);
  if (!pixbuf) throw std::runtime_error(error->message);
  // The offset uses the picture's own channel count, so files with an alpha channel work too; the
  // alpha is dropped. The caller must keep (x, y) inside the picture.
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf.get()) +
                    y * gdk_pixbuf_get_rowstride(pixbuf.get()) +
                    x * gdk_pixbuf_get_n_channels(pixbuf.get());
  return static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

// Each channel is judged by itself, and the tolerance is inclusive: 0x102030 and 0x142030 differ
// by 4 in red, so they are close with a tolerance of 4 but not with 3.
bool close_colours(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

void move_pointer_to(int x, int y) {
  XProbe probe;
  XTestFakeMotionEvent(probe.display(), -1, x, y, CurrentTime);
  // The motion must have reached the server before the probe closes its connection at the end of
  // this scope.
  XSync(probe.display(), False);
}

// XTest feeds the server as a real device would, so the click goes to whatever window lies at that
// point, window manager included. The motion has to come first, since a button event carries no
// position of its own.
void click_at(int x, int y) {
  XProbe probe;
  XTestFakeMotionEvent(probe.display(), -1, x, y, CurrentTime);
  XTestFakeButtonEvent(probe.display(), 1, True, CurrentTime);
  XTestFakeButtonEvent(probe.display(), 1, False, CurrentTime);
  XSync(probe.display(), False);
}

}  // namespace velumo::testing

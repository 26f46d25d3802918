// Helpers for tests on a real X display: pumping the main loop with a
// deadline, JPEG files to load, and a second X connection that looks at our
// window the way another client (or the user) would.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace velumo::testing {

using namespace std::chrono_literals;

/// An X window id (no X header here: its macros clash with the test framework's).
using XWindow = unsigned long;
/// Which X shape of a window.
enum class ShapeKind { bounding, input };

/// Runs the default main context until `done()` holds or `timeout` passes;
/// returns done().
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);
/// Runs the default main context for `span`.
void pump_for(std::chrono::milliseconds span);

/// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

/// An environment variable of this process set (or, with nothing, removed)
/// for as long as it lives, then given back what it was.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::optional<std::string>& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

/// The bytes of a JPEG picture of one colour (0xRRGGBB).
std::vector<std::byte> jpeg_bytes(int width, int height, std::uint32_t rgb);
/// The bytes of a JPEG picture whose pixel (x, y) has colour `rgb(x, y)`.
std::vector<std::byte> jpeg_bytes(int width, int height,
                                  const std::function<std::uint32_t(int x, int y)>& rgb);
/// The colours (0xRRGGBB) of JPEG `bytes` as gdk-pixbuf decodes them, row by row.
std::vector<std::uint32_t> decoded_pixels(const std::vector<std::byte>& bytes);

/// The desktop scale the programs under test run at, as GDK reads it:
/// GDK_SCALE, or 1. X coordinates are device pixels: the layout's units
/// times this.
int desktop_scale();
/// Writes `bytes` to `path`.
void write_file(const std::string& path, const std::vector<std::byte>& bytes);

/// A second connection to the X server.
class XProbe {
 public:
  XProbe();
  ~XProbe();
  /// Waits until the server has handled every request made so far.
  void sync();

  /// Position of the window's client area on the screen, and its size.
  struct Geometry {
    int x, y, width, height;
  };
  Geometry geometry(XWindow window);
  /// Where the client area of `width` x `height` device pixels lies on the
  /// screen in a window that draws its own frame, as GTK's client-side
  /// decorations do: inside the shadow that _GTK_FRAME_EXTENTS names, below
  /// the title bar, with a border as wide at the bottom as at either side.
  Geometry client_area(XWindow window, int width, int height);
  /// Where the pointer stands on the screen.
  std::pair<int, int> pointer();
  /// The rectangles of a window's shape as the server had them when asked.
  class Shape {
   public:
    struct Rect {
      int x, y, width, height;
    };
    explicit Shape(std::vector<Rect> rects) : rects_(std::move(rects)) {}
    /// Whether window-relative (x, y) lies in it.
    bool contains(int x, int y) const;

   private:
    std::vector<Rect> rects_;
  };
  /// The window's shape of `kind` now; with an origin, its points are
  /// counted from there (the client area's corner within the window).
  Shape shape(XWindow window, ShapeKind kind, std::pair<int, int> origin = {0, 0});
  /// Whether window-relative (x, y) lies in the window's shape of `kind`.
  bool in_shape(XWindow window, ShapeKind kind, int x, int y);
  /// How many rectangles make the window's shape of `kind`.
  int shape_rects(XWindow window, ShapeKind kind);
  /// The first shown top-level window titled `title` (of process `pid`, when
  /// not negative), or 0.
  XWindow find_window(const std::string& title, long pid = -1);
  /// The process that owns `window` (_NET_WM_PID), or -1.
  long window_pid(XWindow window);
  /// Asks the window to close, as a window manager does for its close button.
  void close_window(XWindow window);
  /// The colour (0xRRGGBB) of screen pixel (x, y).
  std::uint32_t screen_pixel(int x, int y);
  /// The colours of the screen's pixels in a rectangle, row by row.
  std::vector<std::uint32_t> screen_pixels(int x, int y, int width, int height);
  /// The connection.
  _XDisplay* display() const { return display_; }

 private:
  XWindow find_window_in(XWindow parent, const std::string& title, long pid, int depth);

  _XDisplay* display_;
};

/// A plain X window on its own connection that records button presses;
/// made before the window under test, it lies below it.
class WindowBelow {
 public:
  WindowBelow(int x, int y, int width, int height);
  ~WindowBelow();
  /// Button presses that reached it so far.
  int presses();
  /// The window.
  XWindow window() const { return window_; }

 private:
  XProbe probe_;
  XWindow window_;
  int presses_ = 0;
};

/// Counts the changes to a window's shapes that the X server announces to
/// other clients (ShapeNotify events, one for every shape request, whether
/// or not it changed the shape), from its making on.
class ShapeWatch {
 public:
  explicit ShapeWatch(XWindow window);
  /// Changes announced so far, after a round trip.
  int changes();

 private:
  XProbe probe_;
  XWindow window_;
  int event_base_ = 0;
  int changes_ = 0;
};

/// The colour (0xRRGGBB) of pixel (x, y) of the picture file at `path`.
std::uint32_t picture_pixel(const std::string& path, int x, int y);
/// Whether two colours differ by at most `tolerance` in each channel.
bool close_colours(std::uint32_t a, std::uint32_t b, int tolerance = 4);

/// Moves the pointer to screen (x, y) through XTest, on its own connection.
void move_pointer_to(int x, int y);
/// Clicks the left button at screen (x, y) through XTest, on its own connection.
void click_at(int x, int y);

}  // namespace velumo::testing

// The desktops people run, each started for a test on the private Xvfb in
// $DISPLAY and its private session bus: GNOME's window manager on X11
// (mutter --x11), Plasma's (kwin_x11 with the Breeze decoration), GNOME on
// Wayland (mutter nested in a window of the Xvfb), Plasma on Wayland
// (kwin_wayland nested the same way) and Weston; and the bare X server,
// with no window manager at all. What a Wayland
// desktop shows is a window on the Xvfb, read and clicked from the outside
// through X as on the X11 desktops.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tests/support/gui_support.h"
#include "tests/support/program.h"
#include "tests/support/weston.h"

namespace velumo::testing {

enum class DesktopKind { bare_x, gnome_x11, plasma_x11, gnome_wayland, plasma_wayland, weston };

/// A short name for test names: "GnomeX11".
std::string desktop_name(DesktopKind kind);

class Desktop {
 public:
  /// Starts the desktop on an output of `width` x `height` (the X screen's
  /// top left corner; the bare X server needs nothing started) and returns
  /// once it is ready: an X11 window manager
  /// when it has taken the screen (_NET_SUPPORTING_WM_CHECK) and, for
  /// mutter, composites (_NET_WM_CM_S0 has an owner); a Wayland desktop when
  /// its socket exists and its output shows on the X screen. Throws when
  /// that does not happen within 60 s. A Wayland desktop's socket lies in
  /// $XDG_RUNTIME_DIR, which must be set.
  Desktop(DesktopKind kind, int width, int height);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  DesktopKind kind() const { return kind_; }
  /// Whether its clients are Wayland clients.
  bool wayland() const {
    return kind_ == DesktopKind::gnome_wayland || kind_ == DesktopKind::plasma_wayland ||
           kind_ == DesktopKind::weston;
  }
  /// The Wayland socket's name, for WAYLAND_DISPLAY.
  std::string socket() const;
  /// What the desktop said on stderr.
  std::string stderr_text() const;

 private:
  DesktopKind kind_;
  TempDir config_;
  std::optional<Program> process_;
  std::optional<Weston> weston_;
};

}  // namespace velumo::testing

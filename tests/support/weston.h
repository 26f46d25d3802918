// Weston, with its X11 backend, as the Wayland desktop of a test: its output
// is a window on the X display in $DISPLAY (a private Xvfb), so what it shows
// is read and clicked from the outside through X, as XProbe and click_at do.
#pragma once

#include <optional>
#include <string>

#include "tests/support/gui_support.h"
#include "tests/support/program.h"

namespace velumo::testing {

class Weston {
 public:
  /// Starts Weston with one output of `width` x `height` at the X screen's
  /// top left corner, its socket in $XDG_RUNTIME_DIR (a folder private to
  /// the user, which must be set), the desktop shell without panel
  /// or animations and a plain background of colour `background` (0xRRGGBB).
  /// Returns once the shell shows that background and Weston's pointer
  /// follows the X pointer, which it leaves where it was; throws when that
  /// does not happen within 30 s, or the pointer does not follow.
  Weston(int width, int height, std::uint32_t background);
  /// Ends Weston and the clients it started itself.
  ~Weston();
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  /// The socket's name, for WAYLAND_DISPLAY.
  const std::string& socket() const { return socket_; }
  /// What Weston said on stderr.
  std::string stderr_text() const { return process_->stderr_text(); }

 private:
  TempDir config_;
  std::string socket_ = "velumo-test-weston";
  std::optional<Program> process_;
};

}  // namespace velumo::testing

#include "tests/support/weston.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace velumo::testing {
namespace {

// No panel, no animation, no screen lock, no idle blanking: what shows is
// the clients' windows on a background of one colour.
std::string weston_ini(std::uint32_t background) {
  char colour[16];
  std::snprintf(colour, sizeof colour, "0xff%06x", background & 0xFFFFFFu);
  return std::string("[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-color=") +
         colour + "\nanimation=none\nstartup-animation=none\nfocus-animation=none\nlocking=false\n";
}

// Whether Weston draws its pointer with the hot spot at screen (x, y): the
// arrow's body, just below and right of its tip, hides the background.
bool pointer_drawn_at(XProbe& probe, int x, int y, std::uint32_t background) {
  for (int dy = 1; dy <= 4; ++dy)
    for (int dx = 1; dx <= 4; ++dx)
      if (!close_colours(probe.screen_pixel(x + dx, y + dy), background, 0)) return true;
  return false;
}

}  // namespace

Weston::Weston(int width, int height, std::uint32_t background) {
  const std::string ini = config_.file("weston.ini");
  std::ofstream(ini) << weston_ini(background);
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime_dir) throw std::runtime_error("Weston needs XDG_RUNTIME_DIR");
  const std::filesystem::path socket = std::filesystem::path(runtime_dir) / socket_;
  XProbe probe;
  const std::pair<int, int> parked = probe.pointer();
  // Weston's X11 backend now and then starts deaf to the X pointer: its own
  // pointer stays in the output's top left corner, and every click lands
  // there. Such a start is seen at once, when the pointer is moved and its
  // arrow stays put, and ended; the next start hears it.
  for (int start = 1;; ++start) {
    // The pixman renderer: no GL, and each pixel on screen is the client's.
    process_.emplace(
        "weston", std::vector<std::string>{"WAYLAND_DISPLAY", "WAYLAND_SOCKET"},
        std::vector<std::string>{"--backend=x11-backend.so", "--use-pixman",
                                 "--socket=" + socket_, "--width=" + std::to_string(width),
                                 "--height=" + std::to_string(height), "--config=" + ini});
    const bool up = pump_until(
        [&] {
          if (!process_->running()) return true;
          return std::filesystem::exists(socket) &&
                 close_colours(probe.screen_pixel(width / 2, height / 2), background, 0) &&
                 close_colours(probe.screen_pixel(width - 1, height - 1), background, 0);
        },
        std::chrono::seconds(30));
    if (!up || !process_->running())
      throw std::runtime_error("Weston did not show its desktop:\n" + process_->stderr_text());
    move_pointer_to(width / 2, height / 2);
    const bool hears = pump_until(
        [&] { return pointer_drawn_at(probe, width / 2, height / 2, background); },
        std::chrono::seconds(5));
    move_pointer_to(parked.first, parked.second);
    if (hears) break;
    process_->terminate();
    process_->wait_exit(std::chrono::seconds(10));
    if (start == 8)
      throw std::runtime_error("Weston's pointer did not follow the X pointer in 8 starts:\n" +
                               process_->stderr_text());
  }
}

Weston::~Weston() {
  process_->terminate();
  process_->wait_exit(std::chrono::seconds(10));
}

}  // namespace velumo::testing

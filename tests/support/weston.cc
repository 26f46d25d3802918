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
  // The pixman renderer: no GL, and each pixel on screen is the client's.
  process_.emplace(
      "weston", std::vector<std::string>{"WAYLAND_DISPLAY", "WAYLAND_SOCKET"},
      std::vector<std::string>{"--backend=x11-backend.so", "--use-pixman", "--socket=" + socket_,
                               "--width=" + std::to_string(width),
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
  // Weston's X11 backend follows the X pointer by the steps between its
  // moves, from where it last saw it; now and then it starts without a
  // place to step from, and its pointer then stays in the output's top
  // left corner, where every click lands. A move to that corner gives it
  // one that is true; the arrow then follows the pointer.
  move_pointer_to(0, 0);
  move_pointer_to(width / 2, height / 2);
  const bool follows = pump_until(
      [&] { return pointer_drawn_at(probe, width / 2, height / 2, background); },
      std::chrono::seconds(10));
  move_pointer_to(parked.first, parked.second);
  if (!follows)
    throw std::runtime_error("Weston's pointer does not follow the X pointer:\n" +
                             process_->stderr_text());
}

Weston::~Weston() {
  process_->terminate();
  process_->wait_exit(std::chrono::seconds(10));
}

}  // namespace velumo::testing

// Velumo's window found on the screen of a desktop that places it where it
// likes (a Wayland compositor), by the scene picture it shows.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/velumo_fixture.h"

namespace velumo::testing {

// The screen of the desktop tests, and what they look for on it.
constexpr int kOutputWidth = 1200, kOutputHeight = 900;
constexpr std::uint32_t kBelowRgb = 0xC03070;  // the window beneath
// Where GTK's title bar puts its close button, from the client area's top
// right corner.
constexpr std::pair<int, int> kCloseButton{-19, -18};
// A point of the weather view, inside its page's margin.
constexpr std::pair<int, int> kPageMargin{176 + 150, 160 + 120};
// A point of the picture, one of the strip above it.
constexpr std::pair<int, int> kPicture{450, 400}, kStrip{10, 4};

/// Checks that the strip above the picture shows the window beneath, to its
/// last row, and that the picture's first row does not; `client_pixel` is
/// the colour on screen of a client point.
inline void expect_strip_shows_the_window_beneath(
    const std::function<std::uint32_t(std::pair<int, int>)>& client_pixel) {
  for (auto point : {kStrip, std::pair{400, 7}}) {
    EXPECT_TRUE(pump_until([&] { return client_pixel(point) == kBelowRgb; }))
        << "the strip at " << point.first << ", " << point.second << " shows " << std::hex
        << client_pixel(point);
  }
  EXPECT_NE(client_pixel({400, 8}), kBelowRgb) << "the picture's first row is cut out";
}

/// The sum of the channels' differences.
inline int colour_distance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift : {16, 8, 0})
    sum += std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
  return sum;
}

/// A scene picture's pixels, as gdk-pixbuf decodes them.
struct ScenePicture {
  int width = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t pixel(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * width + x];
  }
};

inline const ScenePicture& scene_picture(const std::string& name) {
  static std::map<std::string, ScenePicture> loaded;
  auto [at, fresh] = loaded.try_emplace(name);
  if (fresh) {
    const std::string path = kAssets + "/" + name + ".jpg";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* begin = reinterpret_cast<const std::byte*>(bytes.data());
    at->second.pixels = decoded_pixels(std::vector<std::byte>(begin, begin + bytes.size()));
    int height = 0;
    gdk_pixbuf_get_file_info(path.c_str(), &at->second.width, &height);
  }
  return at->second;
}

/// The client area's top left corner on the screen, found by the picture it
// shows; nothing while no picture shows whole. The backdrop's points
// match in smooth parts of a picture a few pixels apart too: of the places
// where they do, the one where the whole picture matches best is it.
inline std::optional<std::pair<int, int>> find_scene(XProbe& probe, int output_width, int output_height) {
  const std::vector<std::uint32_t> screen =
      probe.screen_pixels(0, 0, output_width, output_height);
  const auto seen = [&](int left, int top, int x, int y) {
    return screen[static_cast<std::size_t>(top + y) * output_width + left + x];
  };
  std::optional<std::pair<int, int>> best;
  long best_error = 0;
  int best_matching = 0, samples = 0;
  for (int top = 0; top + kClientHeight <= output_height; ++top) {
    for (int left = 0; left + kClientWidth <= output_width; ++left) {
      const std::string name =
          backdrop_seen([&](int x, int y, bool) { return seen(left, top, x, y); });
      if (name.empty()) continue;
      const ScenePicture& picture = scene_picture(name);
      long error = 0;
      int matching = 0;
      samples = 0;
      for (int y = 8; y < kClientHeight; y += 7) {
        for (int x = 0; x < kClientWidth; x += 7) {
          const int distance = colour_distance(seen(left, top, x, y), picture.pixel(x, y - 8));
          error += distance;
          ++samples;
          matching += distance == 0;
        }
      }
      if (!best || error < best_error) {
        best = std::pair{left, top};
        best_error = error;
        best_matching = matching;
      }
    }
  }
  // Shown whole, the picture's pixels are its own but where the views cover
  // it (a twentieth of it). A compositor that brings a new window in with an
  // animation shows it scaled and moving first: no pixel is in its place.
  if (best && best_matching < samples * 9 / 10) return std::nullopt;
  return best;
}

}  // namespace velumo::testing

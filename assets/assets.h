// The pictures built into the program.
#pragma once

#include <cstddef>
#include <span>

namespace velumo::assets {

/// The default backdrop: green rolling fields with a single tree, 1920 x 1080 JPEG.
std::span<const std::byte> default_backdrop();
/// The window's icon, 32 x 32 in 16 colours, PNG.
std::span<const std::byte> icon_png();

}  // namespace velumo::assets

#include "platform/jpeg_check.h"

#include <optional>

namespace velumo {

bool picture_size_allowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMostPictureSide && height <= kMostPictureSide &&
         width * height <= kMostPicturePixels;
}

std::string picture_too_large(std::int64_t width, std::int64_t height) {
  return "the picture claims " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, more than Velumo shows";
}

// Inside the compressed data a 0xFF byte is never followed by 0xD9, so the
// last such pair after the first start-of-scan is the image's end; a little
// padding after it is allowed.
bool jpeg_ends_whole(std::span<const std::byte> jpeg) {
  constexpr std::size_t kMostPadding = 1024;
  std::optional<std::size_t> scan, end;
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] != std::byte{0xFF}) continue;
    if (jpeg[i + 1] == std::byte{0xDA} && !scan) scan = i;
    if (jpeg[i + 1] == std::byte{0xD9}) end = i;
  }
  return scan && end && *end > *scan && jpeg.size() - (*end + 2) <= kMostPadding;
}

}  // namespace velumo

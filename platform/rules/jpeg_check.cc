#include "platform/rules/jpeg_check.h"

#include <optional>

#include "platform/error.h"
#include "platform/rules/translate.h"

namespace velumo {

bool picture_size_allowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMostPictureSide && height <= kMostPictureSide &&
         width * height <= kMostPicturePixels;
}

std::string picture_too_large(std::int64_t width, std::int64_t height) {
  // TRANSLATORS: {0} x {1} are a picture's width and height in pixels.
  return fill(tr("the picture claims {0} x {1} pixels, more than Velumo shows"),
              {std::to_string(width), std::to_string(height)});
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

std::optional<PictureSize> jpeg_frame_size(std::span<const std::byte> jpeg) {
  auto at = [&](std::size_t i) { return std::to_integer<unsigned>(jpeg[i]); };
  // Segments after the start of image: FF, marker, two bytes of length
  // (which count themselves), then the segment.
  std::size_t i = 2;
  while (i + 4 <= jpeg.size()) {
    if (at(i) != 0xFF) return std::nullopt;
    const unsigned marker = at(i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // scan or end, no frame
    const std::size_t length = at(i + 2) << 8 | at(i + 3);
    if (length < 2) return std::nullopt;
    // Start of frame: C0-CF, except DHT (C4), JPG (C8) and DAC (CC).
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (i + 9 > jpeg.size() || length < 7) return std::nullopt;
      return PictureSize{static_cast<int>(at(i + 7) << 8 | at(i + 8)),
                         static_cast<int>(at(i + 5) << 8 | at(i + 6))};
    }
    i += 2 + length;
  }
  return std::nullopt;
}

void check_picture_file_size(std::uint64_t bytes, const std::string& action) {
  if (bytes > kMostPictureFileBytes) throw Error(action, tr("the file is larger than 64 MiB"));
}

void check_jpeg(std::span<const std::byte> jpeg, const std::string& action) {
  if (jpeg.empty()) throw Error(action, tr("the file is empty"));
  check_picture_file_size(jpeg.size(), action);
  if (jpeg.size() < 4 || jpeg[0] != std::byte{0xFF} || jpeg[1] != std::byte{0xD8})
    throw Error(action, tr("not a JPEG picture"));
  if (auto size = jpeg_frame_size(jpeg); size && !picture_size_allowed(size->width, size->height))
    throw Error(action, picture_too_large(size->width, size->height));
  if (!jpeg_ends_whole(jpeg)) throw Error(action, tr("the JPEG picture is cut off before its end"));
}

}  // namespace velumo

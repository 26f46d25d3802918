// What a JPEG file must be before a host decodes it for the backdrop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velumo {

/// Pictures larger than this are refused before they are decoded, so that a
/// header that claims a huge picture cannot make the host allocate it.
inline constexpr int kMostPictureSide = 16384;
inline constexpr std::int64_t kMostPicturePixels = 40'000'000;
/// Picture files larger than this are not read.
inline constexpr std::size_t kMostPictureFileBytes = 64 << 20;

/// Whether a picture of `width` x `height` may be decoded.
bool picture_size_allowed(std::int64_t width, std::int64_t height);

/// The reason given for a picture that is too large to decode.
std::string picture_too_large(std::int64_t width, std::int64_t height);

/// Whether the JPEG data ends with its end-of-image marker: decoders take a
/// cut-off picture without a word and paint the rest grey.
bool jpeg_ends_whole(std::span<const std::byte> jpeg);

/// The size that the JPEG data's frame header gives, if it has one before
/// its first scan.
struct PictureSize {
  int width;
  int height;
};
std::optional<PictureSize> jpeg_frame_size(std::span<const std::byte> jpeg);

/// Throws velumo::Error(`action`, reason) when a picture file of `bytes`
/// bytes is too large to read.
void check_picture_file_size(std::uint64_t bytes, const std::string& action);

/// The checks every host makes before it decodes JPEG data, in this order:
/// not empty, a JPEG at all, not claiming more pixels than Velumo shows, not
/// cut off. Throws velumo::Error(`action`, reason) for the first that fails.
void check_jpeg(std::span<const std::byte> jpeg, const std::string& action);

}  // namespace velumo

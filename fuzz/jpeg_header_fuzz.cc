// A backdrop picture as its server sent it, checked before any decoder
// sees it: only velumo::Error for a bad one, and no frame size out of
// bounds for one that passes.
#include <span>

#include "fuzz/fuzz_input.h"
#include "platform/error.h"
#include "platform/rules/jpeg_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velumo;
  const std::span<const std::byte> jpeg(reinterpret_cast<const std::byte*>(data), size);
  const std::optional<PictureSize> frame = jpeg_frame_size(jpeg);
  jpeg_ends_whole(jpeg);
  bool passed = true;
  try {
    check_jpeg(jpeg, "loading the backdrop");
  } catch (const Error&) {
    passed = false;
  }
  if (passed) {
    fuzz::expect(!frame || picture_size_allowed(frame->width, frame->height),
                 "a picture that passes may be decoded");
    fuzz::expect(jpeg_ends_whole(jpeg), "a picture that passes ends whole");
  }
  return 0;
}

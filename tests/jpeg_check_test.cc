/*
 * Feeds hand-built byte sequences to the JPEG checks and compares their verdicts, without reading
 * a file or decoding a picture. bytes() turns plain numbers into std::byte, and jpeg_of_size()
 * uses it to make a stream with a chosen frame size and an optional end marker. The first three
 * tests each take one rule by itself. The last runs check_jpeg(), where the reason in the thrown
 * Error shows which rule was applied first.
 */
#include "platform/rules/jpeg_check.h"

#include "platform/error.h"

#include <gtest/gtest.h>

#include <string>

#include <vector>

namespace velumo {
namespace {

std::vector<std::byte> bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int value : values) out.push_back(std::byte(value));
  return out;
}

TEST(JpegCheck, WholeOnlyWithAnEndAfterTheScan) {
  struct Case {
    const char* name;
    std::vector<std::byte> data;
    bool whole;
  };
  // FF DA opens the scan and FF D9 ends the picture. FF 00 inside a scan is an escaped data byte,
  // so it must not be taken for a marker.
  const Case cases[] = {
      {"Whole", bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD9}), true},
      {"PaddedAfterTheEnd", bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x12, 0xFF, 0xD9, 0, 0, 0}), true},
      {"CutOff", bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x12, 0xFF, 0x00, 0x34}), false},
      {"EndOnlyInAThumbnailBeforeTheScan", bytes({0xFF, 0xD8, 0xFF, 0xD9, 0xFF, 0xDA, 0x12}),
       false},
      {"NoScan", bytes({0xFF, 0xD8, 0xFF, 0xD9}), false},
      {"Empty", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(jpeg_ends_whole(c.data), c.whole) << c.name;
  // resize() appends 4096 zero bytes, while the three zeros after the end above still pass as
  // padding.
  std::vector<std::byte> long_tail = bytes({0xFF, 0xD8, 0xFF, 0xDA, 0xFF, 0xD9});
  long_tail.resize(long_tail.size() + 4096);
  EXPECT_FALSE(jpeg_ends_whole(long_tail)) << "kilobytes after the end are not padding";
}

TEST(JpegCheck, SizeLimits) {
  EXPECT_TRUE(picture_size_allowed(1920, 1080));
  // 16384 x 2000 is about 33 million pixels and passes, but 16385 fails even with 10 rows: a side
  // has its own limit besides the pixel count.
  EXPECT_TRUE(picture_size_allowed(16384, 2000));
  EXPECT_FALSE(picture_size_allowed(16385, 10));
  EXPECT_FALSE(picture_size_allowed(10000, 10000)) << "100 million pixels";
  EXPECT_FALSE(picture_size_allowed(60000, 60000));
  EXPECT_FALSE(picture_size_allowed(0, 10));
}

// A JPEG's first bytes with a baseline frame header of `width` x `height`,
// then a scan and an end.
std::vector<std::byte> jpeg_of_size(int width, int height, bool whole = true) {
  // Sizes are stored high byte first, height before width: 1080 becomes 04 38. Both must fit in 16
  // bits. A segment's length counts its own two bytes, so APP0's 4 covers just two bytes of
  // content.
  std::vector<std::byte> out =
      bytes({0xFF,         0xD8, 0xFF, 0xE0, 0x00, 0x04,        0x4A,          0x46,  // APP0
             0xFF,         0xC0, 0x00, 0x0B, 0x08, height >> 8, height & 0xFF, width >> 8,
             width & 0xFF, 0x01, 0x01, 0x11, 0x00,  // SOF0
             0xFF,         0xDA, 0x12, 0x34});
  if (whole) out.insert(out.end(), {std::byte{0xFF}, std::byte{0xD9}});
  return out;
}

TEST(JpegCheck, FrameSizeIsReadFromTheHeader) {
  EXPECT_EQ(jpeg_frame_size(jpeg_of_size(1920, 1080))->width, 1920);
  EXPECT_EQ(jpeg_frame_size(jpeg_of_size(1920, 1080))->height, 1080);
  EXPECT_FALSE(jpeg_frame_size(bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x12, 0xFF, 0xD9})))
      << "a scan before any frame";
  EXPECT_FALSE(jpeg_frame_size(bytes({0xFF, 0xD8, 0xFF, 0xC0, 0x00})))
      << "a header cut off in the middle";
  EXPECT_FALSE(jpeg_frame_size(bytes({0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0x00})))
      << "a segment longer than the data";
}

TEST(JpegCheck, ChecksComeInOneOrderWithOneReasonEach) {
  struct Case {
    const char* name;
    std::vector<std::byte> data;
    std::string reason;  // "": passes
  };
  // HugeAndCutOff breaks two rules at once, which pins the size check before the check for the
  // end.
  const Case cases[] = {
      {"Whole", jpeg_of_size(400, 300), ""},
      {"Empty", {}, "the file is empty"},
      {"NotAJpeg", bytes({'<', 'h', 't', 'm', 'l', '>'}), "not a JPEG picture"},
      {"ClaimsHugeSize", jpeg_of_size(60000, 60000),
       "the picture claims 60000 x 60000 pixels, more than Velumo shows"},
      {"HugeAndCutOff", jpeg_of_size(60000, 60000, false),
       "the picture claims 60000 x 60000 pixels, more than Velumo shows"},
      {"CutOff", jpeg_of_size(400, 300, false), "the JPEG picture is cut off before its end"},
  };
  for (const Case& c : cases) {
    try {
      check_jpeg(c.data, "loading picture x.jpg");
      // Reached when nothing was thrown, so a case that expects a reason fails here.
      EXPECT_EQ(c.reason, "") << c.name << " passed";
    } catch (const Error& error) {
      EXPECT_EQ(error.action(), "loading picture x.jpg") << c.name;
      EXPECT_EQ(error.reason(), c.reason) << c.name;
    }
  }
}

}  // namespace
}  // namespace velumo

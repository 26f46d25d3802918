#include "platform/jpeg_check.h"

#include <gtest/gtest.h>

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
  std::vector<std::byte> long_tail = bytes({0xFF, 0xD8, 0xFF, 0xDA, 0xFF, 0xD9});
  long_tail.resize(long_tail.size() + 4096);
  EXPECT_FALSE(jpeg_ends_whole(long_tail)) << "kilobytes after the end are not padding";
}

TEST(JpegCheck, SizeLimits) {
  EXPECT_TRUE(picture_size_allowed(1920, 1080));
  EXPECT_TRUE(picture_size_allowed(16384, 2000));
  EXPECT_FALSE(picture_size_allowed(16385, 10));
  EXPECT_FALSE(picture_size_allowed(10000, 10000)) << "100 million pixels";
  EXPECT_FALSE(picture_size_allowed(60000, 60000));
  EXPECT_FALSE(picture_size_allowed(0, 10));
}

}  // namespace
}  // namespace velumo

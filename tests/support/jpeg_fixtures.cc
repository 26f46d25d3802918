#include "tests/support/jpeg_fixtures.h"

#include <stdexcept>

namespace velumo::testing {

std::vector<std::byte> claiming_size(std::vector<std::byte> jpeg, int side) {
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    // A baseline or progressive frame header: FF C0 or FF C2, length, precision, height, width.
    if (jpeg[i] == std::byte{0xFF} &&
        (jpeg[i + 1] == std::byte{0xC0} || jpeg[i + 1] == std::byte{0xC2})) {
      for (std::size_t at : {i + 5, i + 7}) {
        jpeg[at] = std::byte(side >> 8 & 0xFF);
        jpeg[at + 1] = std::byte(side & 0xFF);
      }
      return jpeg;
    }
  }
  throw std::runtime_error("the JPEG has no frame header");
}

}  // namespace velumo::testing

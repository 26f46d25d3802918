// JPEG data that tells a lie, for the tests of the checks made before a
// picture is decoded.
#pragma once

#include <cstddef>
#include <vector>

namespace velumo::testing {

/// `jpeg` with its frame header changed to claim `side` x `side` pixels.
/// Throws std::runtime_error when it has no frame header.
std::vector<std::byte> claiming_size(std::vector<std::byte> jpeg, int side);

}  // namespace velumo::testing

// UTF-8 text from outside: checking it, walking it by code point, and making
// it valid.
//
// It handles: the encoding only (shortest forms, no surrogates, at most
// U+10FFFF). It does not handle: what a character means.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/text.h"

namespace velumo::weather {

/// U+FFFD, put in for each byte that starts no valid sequence.
inline constexpr char32_t kReplacement = 0xFFFD;

/// The code point that starts at `at`, moving `at` past it; nothing for a
/// byte that starts no valid sequence, moving `at` past that byte alone.
/// `at` must be before the end.
std::optional<char32_t> next_code_point(TextView text, std::size_t& at);

/// Whether `text` is valid UTF-8 throughout.
bool is_utf8(TextView text);

/// `text` with every byte that starts no valid sequence replaced by U+FFFD.
Text valid_utf8(TextView text);

}  // namespace velumo::weather

// Small text tools the radio's readers share: ASCII case and spaces, control
// characters and UTF-8.
//
// It handles bytes as they come from outside, of any length and content.
// It does not handle Unicode case or Unicode spaces: the formats it serves
// have their keywords and separators in ASCII.
#pragma once

#include "platform/text.h"

namespace velumo::radio_text {

/// `c` in lower case when it is an ASCII letter, else `c`.
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// Whether `text` starts with `prefix`, ASCII letters in any case.
bool starts_with_nocase(TextView text, TextView prefix);
/// Whether `a` and `b` are the same, ASCII letters in any case.
bool equal_nocase(TextView a, TextView b);

/// `text` without the ASCII spaces, tabs and line ends around it.
TextView trimmed(TextView text);

/// Whether `c` is a C0 control character or DEL.
constexpr bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}
/// Whether `text` holds a control character.
bool has_control(TextView text);

/// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
/// nothing above U+10FFFF).
bool is_utf8(TextView text);

/// `text` as one line of valid UTF-8: each byte that starts no well-formed
/// sequence becomes U+FFFD, each control character a space; trimmed.
Text one_line(TextView text);

}  // namespace velumo::radio_text

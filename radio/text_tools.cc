/*
 * Text from outside is checked and cleaned here one UTF-8 sequence at a time: is_utf8 and one_line
 * both advance by the length sequence_length finds, where 0 means malformed. The first then gives
 * up, while the second replaces one byte and goes on. The comparisons fold ASCII letters byte by
 * byte, so they also work on malformed text.
 */
#include "radio/text_tools.h"

namespace velumo::radio_text {
namespace {

/// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t sequence_length(TextView text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Read without a size check: callers must pass text that is not empty.
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // the second byte's range
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // no overlong forms
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // The size test comes first, so a sequence cut off by the end of the text, such as e2 82, gives
  // 0 before a missing byte is read.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return length;
}

constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool starts_with_nocase(TextView text, TextView prefix) {
  // The size test keeps a longer prefix from matching; an empty prefix matches any text.
  return text.size() >= prefix.size() && equal_nocase(text.substr(0, prefix.size()), prefix);
}

bool equal_nocase(TextView a, TextView b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

TextView trimmed(TextView text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

bool has_control(TextView text) {
  for (char c : text) {
    if (is_control(c)) return true;
  }
  return false;
}

bool is_utf8(TextView text) {
  while (!text.empty()) {
    const std::size_t length = sequence_length(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

Text one_line(TextView text) {
  Text line;
  line.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = sequence_length(text);
    if (length == 0) {
      // Dropping a single byte keeps what follows a broken lead: e2 41 becomes U+FFFD and "A".
      line += "\xef\xbf\xbd";
      text.remove_prefix(1);
    } else {
      line.append(length == 1 && is_control(text[0]) ? TextView(" ") : text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  // Trimming last also removes the spaces that control characters at either end became.
  return Text(trimmed(line));
}

}  // namespace velumo::radio_text

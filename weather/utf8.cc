/*
 * Decodes UTF-8 one code point at a time; the check and the repair are loops over that one
 * decoder, so they agree on what is valid. Each call moves the index on by at least one byte, even
 * on failure, which is what ends both loops.
 */
#include "weather/utf8.h"

namespace velumo::weather {

std::optional<char32_t> next_code_point(TextView text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  }
  // Length 0 marks a lead byte no sequence starts with, such as 0x80 or 0xC0. The subtraction
  // cannot wrap, since `at` is before the end.
  if (length == 0 || text.size() - at < length) {
    ++at;
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return std::nullopt;
    }
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // E0 80 80 passes the loop but decodes to 0, under its least of 0x800.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++at;
    return std::nullopt;
  }
  at += length;
  return value;
}

bool is_utf8(TextView text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!next_code_point(text, at)) return false;
  }
  return true;
}

Text valid_utf8(TextView text) {
  Text valid;
  valid.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    if (next_code_point(text, at)) {
      valid.append(text.substr(start, at - start));
    } else {
      valid += "\xEF\xBF\xBD";  // U+FFFD
    }
  }
  return valid;
}

}  // namespace velumo::weather

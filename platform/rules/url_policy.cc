#include "platform/rules/url_policy.h"

#include <algorithm>

namespace velumo {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<Text> url_scheme(TextView url) {
  const std::size_t colon = url.find(':');
  if (colon == TextView::npos || colon == 0 || !is_letter(url[0])) return std::nullopt;
  Text scheme;
  for (char c : url.substr(0, colon)) {
    if (!is_letter(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    scheme += lower(c);
  }
  return scheme;
}

bool navigation_allowed(TextView url) {
  const std::optional<Text> scheme = url_scheme(url);
  return scheme && std::ranges::find(kAllowedSchemes, TextView(*scheme)) != kAllowedSchemes.end();
}

}  // namespace velumo

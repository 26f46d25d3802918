/*
 * Decides by the scheme alone whether an address may be opened, and picks the name out of an
 * own-page address; both answers rest on url_scheme(), which lowers the case before they compare.
 */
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
    // A '/' before the colon ends up here, so "a/b:c" has no scheme.
    if (!is_letter(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    scheme += lower(c);
  }
  return scheme;
}

bool navigation_allowed(TextView url) {
  const std::optional<Text> scheme = url_scheme(url);
  return scheme && std::ranges::find(kAllowedSchemes, TextView(*scheme)) != kAllowedSchemes.end();
}

std::optional<Text> own_page_name(TextView url) {
  const std::optional<Text> scheme = url_scheme(url);
  if (!scheme || *scheme != kOwnScheme) return std::nullopt;
  // Lowering keeps the length, so the scheme's size also fits `url`; the 1 skips the colon.
  TextView rest = url.substr(scheme->size() + 1);
  if (!rest.starts_with("//") || !rest.ends_with('/')) return std::nullopt;
  // For a rest of just "//" the count 2 - 3 wraps round, substr() clamps it, and the empty name is
  // refused below.
  const TextView name = rest.substr(2, rest.size() - 3);
  if (name.empty() || name.size() > 63) return std::nullopt;
  for (char c : name) {
    if (!(c >= 'a' && c <= 'z') && !is_digit(c) && c != '-') return std::nullopt;
  }
  return Text(name);
}

}  // namespace velumo

#include "settings/address_check.h"

#include <algorithm>

namespace velumo {

Text page_problem(TextView url) {
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return tr("has spaces or control characters");
  }
  const std::size_t colon = url.find("://");
  Text scheme(url.substr(0, colon == TextView::npos ? 0 : colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (scheme != "http" && scheme != "https") return tr("is not an http: or https: address");
  const TextView rest = url.substr(colon + 3);
  const TextView authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty()) return tr("has no host");
  if (authority.find('@') != TextView::npos) return tr("has a user name; give none");
  const TextView problem = host_problem(authority);
  if (!problem.empty()) {
    // TRANSLATORS: said of an address: {0} is its host, {1} what is wrong with the host
    // ("has spaces"); the whole line reads "the address" or a quoted address, then this.
    return fill(tr("has a host \"{0}\" that {1}"), {authority, tr(problem)});
  }
  return "";
}

}  // namespace velumo

#include "settings/address_check.h"

#include <algorithm>

namespace velumo {

Text page_problem(TextView url) {
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return "has spaces or control characters";
  }
  const std::size_t colon = url.find("://");
  Text scheme(url.substr(0, colon == TextView::npos ? 0 : colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (scheme != "http" && scheme != "https") return "is not an http: or https: address";
  const TextView rest = url.substr(colon + 3);
  const TextView authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty()) return "has no host";
  if (authority.find('@') != TextView::npos) return "has a user name; give none";
  const TextView problem = host_problem(authority);
  if (!problem.empty()) {
    return "has a host \"" + Text(authority) + "\" that " + Text(problem);
  }
  return "";
}

}  // namespace velumo

// The checks of a host ("name", "name:port", "[v6]:port") and of a page's
// address, shared by the command line, the settings file and the build.
//
// It handles: whether a text is such a host or address, and what is wrong
// with it in a few words.
// It does not handle: which option or key the text came from; the callers
// name that.
#pragma once

#include <optional>
#include <string_view>

#include "platform/rules/translate.h"
#include "platform/text.h"

namespace velumo {

namespace host_check {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_alnum(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// Whether `name` is a DNS name or an IPv4 address: dot-separated labels of
/// letters, digits and inner hyphens.
constexpr bool is_name(std::string_view name) {
  if (name.empty() || name.size() > 253) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('.', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view label = name.substr(start, end - start);
    if (label.empty() || label.size() > 63) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      if (!is_alnum(c) && c != '-') return false;
    }
    start = end + 1;
  }
  return true;
}

/// Whether `address` (without its brackets) looks like an IPv6 address.
constexpr bool is_ipv6(std::string_view address) {
  if (address.find(':') == std::string_view::npos) return false;
  for (char c : address) {
    if (!is_hex(c) && c != ':' && c != '.') return false;
  }
  return true;
}

/// Whether `port` is a number from 1 to 65535.
constexpr bool is_port(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  long value = 0;
  for (char c : port) {
    if (!is_digit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace host_check

/// What is wrong with `host` as "name", "name:port" or "[v6]:port", in a few
/// words ("has a path"), or "" when nothing is. The words are English, marked
/// for the catalog: show them through tr().
constexpr std::string_view host_problem(std::string_view host) {
  using namespace host_check;
  if (host.empty()) return tr_noop("is empty");
  for (char c : host) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      return tr_noop("has spaces");
    }
  }
  if (host.find("://") != std::string_view::npos)
    return tr_noop("has a scheme; give only host[:port]");
  if (host.find('/') != std::string_view::npos) return tr_noop("has a path; give only host[:port]");
  std::string_view name = host;
  std::optional<std::string_view> port;
  if (host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos || !is_ipv6(host.substr(1, close - 1))) {
      return tr_noop("is not a host name or address");
    }
    const std::string_view rest = host.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return tr_noop("is not a host name or address");
    if (!rest.empty()) port = rest.substr(1);
    name = {};
  } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    if (host.find(':') != colon)
      return tr_noop("is an IPv6 address without brackets, [address]:port");
    name = host.substr(0, colon);
    port = host.substr(colon + 1);
  }
  if (port && !is_port(*port)) return tr_noop("has a port outside 1-65535");
  if (host.front() != '[' && !is_name(name)) return tr_noop("is not a host name or address");
  return "";
}

/// What is wrong with `url` as a page's address, in a few words in the
/// user's language ("is not an http: or https: address"), or "" when nothing
/// is: an http: or https: address (the scheme in any case) with a host as
/// host_problem() checks it, no user name, and any path, query and fragment
/// without spaces or control characters.
Text page_problem(TextView url);

}  // namespace velumo

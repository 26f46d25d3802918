// What `--station VALUE` names, and the check of a stream's address that
// every part of the radio uses.
//
// A value with "://" is a station's address: a stream or a playlist, http:
// or https:. Anything else is a station's name, to be looked up in the
// station directory.
//
// It handles: telling the two apart and checking each, in a few words when
// it is no good. It does not handle looking a name up, fetching an address
// or telling a playlist from a stream.
#pragma once

#include <variant>

#include "platform/text.h"

namespace velumo {

/// A station as the settings name it.
struct StationSetting {
  enum class Kind { address, name } kind;
  Text value;  ///< the address, or the name without the spaces around it
};

/// The station that `value` names, or what is wrong with it in a few words
/// ("ftp: is not an http: or https: address", "is empty").
std::variant<StationSetting, Text> parse_station(TextView value);

/// What is wrong with `url` as the address of a stream or a playlist, or ""
/// when nothing is: an http: or https: address (the scheme in any case) with
/// a valid host, no user name, and no spaces or control characters.
Text stream_address_problem(TextView url);

/// Whether `name` is a DNS name or an IPv4 address, without a port.
bool is_host_name(TextView name);

}  // namespace velumo

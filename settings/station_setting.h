// What `--station VALUE` names.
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

}  // namespace velumo

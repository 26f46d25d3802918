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

/// The station that `value` names, or what is wrong with it in a few words in
/// the user's language ("ftp: is not an http: or https: address", "is empty").
std::variant<StationSetting, Text> parse_station(TextView value);

/// What is wrong with `value` as a text, before it is told apart as an address
/// or a name ("is empty", "has control characters", "is not UTF-8 text"), in
/// the user's language; "" when nothing is. parse_station() checks it first.
/// Such a reason is said of the whole value, the others of a part of it.
Text station_text_problem(TextView value);

}  // namespace velumo

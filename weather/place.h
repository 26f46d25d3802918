// The place setting: a place's name, or its coordinates.
//
// It handles: telling coordinates ("52.52,13.41") from a name ("Paris,
// France"), and saying what is wrong with a value that is neither.
// It does not handle: finding a name's coordinates (the geocoder does, see
// weather/geocoder_reader.h) or where the setting comes from.
#pragma once

#include <optional>
#include <variant>

#include "platform/text.h"

namespace velumo::weather {

/// Decimal degrees, north and east positive.
struct Coordinates {
  double latitude;
  double longitude;
};

/// What the user chose: a name to look up, or coordinates (and no name).
struct PlaceSetting {
  Text name;
  std::optional<Coordinates> coordinates;
};

/// The setting of `value`, or the problem with it in a few words:
///   - "LAT,LON" in decimal degrees, spaces allowed around each number and a
///     '+' or '-' before it, is coordinates; latitude -90 to 90, longitude
///     -180 to 180;
///   - another value of only digits, signs, dots, commas and spaces is a
///     problem, as is "nan" or "inf" for a number;
///   - any other text is a name, without the spaces around it;
///   - an empty value, one of only spaces, one with control characters or
///     one that is not UTF-8 is a problem.
std::variant<PlaceSetting, Text> parse_place(TextView value);

}  // namespace velumo::weather

// Reading the fields of a JSON document from outside, each value checked for
// its kind, and the first problem named by the field's path
// ("current.temperature_2m is null", "daily.time[2] is not a string").
//
// It handles: objects, arrays, numbers, integers and strings, and a JSON
// text that must parse whole. It throws nothing.
// It does not handle: what the fields mean; the readers of each document do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/text.h"

namespace velumo::weather {

using Json = nlohmann::json;

/// The whole of `text` as JSON; a discarded value when it does not parse
/// whole (cut off, followed by other text, not JSON, empty).
Json parse_json(TextView text) noexcept;

/// "the service says: REASON" for the services' error object
/// {"error":true,"reason":REASON}, in any order of its keys; nothing for any
/// other document.
std::optional<Text> service_error(const Json& document);

/// A value in a document, and where it lies.
struct Field {
  const Json* value;  ///< nullptr: missing
  Text path;
};

/// Reads fields; after the first problem every read gives nothing and the
/// problem stays the first one.
class JsonFields {
 public:
  /// The whole document.
  static Field root(const Json& document) { return {&document, ""}; }

  /// The first problem, "" while there is none.
  const Text& problem() const { return problem_; }
  bool failed() const { return !problem_.empty(); }
  /// Records `problem` unless there is one already.
  void fail(Text problem);

  /// The member `key` of an object; its value is nullptr when it is missing.
  Field member(const Field& object, TextView key);
  /// The elements of an array; 0 with a problem when it is no array.
  std::size_t size(const Field& array);
  /// Element `index` of an array (index < size(array)).
  Field element(const Field& array, std::size_t index);

  /// A finite number, integral or not.
  std::optional<double> number(const Field& field);
  /// An integral number (3 or 3.0) in [least, most]; both within +-2^53.
  std::optional<std::int64_t> integer(const Field& field, std::int64_t least, std::int64_t most);
  std::optional<Text> string(const Field& field);

 private:
  // Whether the field holds a value that may be read: records "is missing"
  // or "is null" otherwise.
  bool present(const Field& field);
  // Records that the field holds another kind of value: `pattern` with the
  // field's path in its place, or `whole` when the field is the whole
  // document (both marked for translation where they are written).
  void wrong_kind(const Field& field, const char* pattern, const char* whole);

  Text problem_;
};

}  // namespace velumo::weather

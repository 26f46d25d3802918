#include "weather/json_fields.h"

#include <cmath>
#include <string>

namespace velumo::weather {
namespace {

Text name(const Field& field) { return field.path.empty() ? Text("the answer") : field.path; }

}  // namespace

Json parse_json(TextView text) noexcept {
  try {
    return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  } catch (...) {  // out of memory: the parser throws nothing else here
    return Json(Json::value_t::discarded);
  }
}

std::optional<Text> service_error(const Json& document) {
  if (!document.is_object()) return std::nullopt;
  const auto error = document.find("error");
  if (error == document.end() || *error != true) return std::nullopt;
  const auto reason = document.find("reason");
  if (reason == document.end() || !reason->is_string()) return "the service reports an error";
  return "the service says: " + reason->get<Text>();
}

void JsonFields::fail(Text problem) {
  if (problem_.empty()) problem_ = std::move(problem);
}

Field JsonFields::member(const Field& object, TextView key) {
  Field field{nullptr, object.path.empty() ? Text(key) : object.path + "." + Text(key)};
  if (failed() || !present(object)) return field;
  if (!object.value->is_object()) {
    wrong_kind(object, "an object");
    return field;
  }
  const auto found = object.value->find(key);
  if (found != object.value->end()) field.value = &*found;
  return field;
}

std::size_t JsonFields::size(const Field& array) {
  if (failed() || !present(array)) return 0;
  if (!array.value->is_array()) {
    wrong_kind(array, "an array");
    return 0;
  }
  return array.value->size();
}

Field JsonFields::element(const Field& array, std::size_t index) {
  return {&(*array.value)[index], array.path + "[" + std::to_string(index) + "]"};
}

std::optional<double> JsonFields::number(const Field& field) {
  if (failed() || !present(field)) return std::nullopt;
  if (!field.value->is_number() || !std::isfinite(field.value->get<double>())) {
    wrong_kind(field, "a number");
    return std::nullopt;
  }
  return field.value->get<double>();
}

std::optional<std::int64_t> JsonFields::integer(const Field& field, std::int64_t least,
                                                std::int64_t most) {
  if (failed() || !present(field)) return std::nullopt;
  const Json& value = *field.value;
  const double n = value.is_number() ? value.get<double>() : NAN;
  if (!std::isfinite(n) || std::floor(n) != n) {
    wrong_kind(field, "an integer");  // 3.0 is one
    return std::nullopt;
  }
  // Within +-2^53 a double holds every integer exactly, and beyond the
  // bounds it stays beyond them.
  if (n < static_cast<double>(least) || n > static_cast<double>(most)) {
    fail(name(field) + " is outside " + std::to_string(least) + " to " + std::to_string(most));
    return std::nullopt;
  }
  return static_cast<std::int64_t>(n);
}

std::optional<Text> JsonFields::string(const Field& field) {
  if (failed() || !present(field)) return std::nullopt;
  if (!field.value->is_string()) {
    wrong_kind(field, "a string");
    return std::nullopt;
  }
  return field.value->get<Text>();
}

bool JsonFields::present(const Field& field) {
  if (field.value == nullptr) {
    fail(name(field) + " is missing");
  } else if (field.value->is_null()) {
    fail(name(field) + " is null");
  }
  return !failed();
}

void JsonFields::wrong_kind(const Field& field, TextView kind) {
  fail(name(field) + " is not " + Text(kind));
}

}  // namespace velumo::weather

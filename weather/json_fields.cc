#include "weather/json_fields.h"

#include <cmath>
#include <string>

#include "platform/rules/translate.h"

namespace velumo::weather {
namespace {

// The field's path; the whole document has none, and is "the answer".
Text name(const Field& field) { return field.path.empty() ? tr("the answer") : field.path; }

// `pattern`, a problem with a field, with the field's path in its place;
// `whole` instead when the field is the whole document.
Text said(const Field& field, const char* pattern, const char* whole) {
  return field.path.empty() ? tr(whole) : velumo::fill(tr(pattern), {field.path});
}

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
  if (reason == document.end() || !reason->is_string()) return tr("the service reports an error");
  // TRANSLATORS: {0} is the service's own reason, in its words.
  return velumo::fill(tr("the service says: {0}"), {reason->get<Text>()});
}

void JsonFields::fail(Text problem) {
  if (problem_.empty()) problem_ = std::move(problem);
}

Field JsonFields::member(const Field& object, TextView key) {
  Field field{nullptr, object.path.empty() ? Text(key) : object.path + "." + Text(key)};
  if (failed() || !present(object)) return field;
  if (!object.value->is_object()) {
    // TRANSLATORS: {0} is the path of a field in the service's answer, as in
    // "daily.time[2]"; it stays as it is.
    wrong_kind(object, tr_noop("{0} is not an object"), tr_noop("the answer is not an object"));
    return field;
  }
  const auto found = object.value->find(key);
  if (found != object.value->end()) field.value = &*found;
  return field;
}

std::size_t JsonFields::size(const Field& array) {
  if (failed() || !present(array)) return 0;
  if (!array.value->is_array()) {
    wrong_kind(array, tr_noop("{0} is not an array"), tr_noop("the answer is not an array"));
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
    wrong_kind(field, tr_noop("{0} is not a number"), tr_noop("the answer is not a number"));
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
    // 3.0 is one
    wrong_kind(field, tr_noop("{0} is not an integer"), tr_noop("the answer is not an integer"));
    return std::nullopt;
  }
  // Within +-2^53 a double holds every integer exactly, and beyond the
  // bounds it stays beyond them.
  if (n < static_cast<double>(least) || n > static_cast<double>(most)) {
    // TRANSLATORS: {0} is the path of a field, as in "utc_offset_seconds"; {1}
    // and {2} are the least and the most it may be.
    fail(velumo::fill(tr("{0} is outside {1} to {2}"),
                      {name(field), std::to_string(least), std::to_string(most)}));
    return std::nullopt;
  }
  return static_cast<std::int64_t>(n);
}

std::optional<Text> JsonFields::string(const Field& field) {
  if (failed() || !present(field)) return std::nullopt;
  if (!field.value->is_string()) {
    wrong_kind(field, tr_noop("{0} is not a string"), tr_noop("the answer is not a string"));
    return std::nullopt;
  }
  return field.value->get<Text>();
}

bool JsonFields::present(const Field& field) {
  if (field.value == nullptr) {
    // TRANSLATORS: {0} is the path of a field, as in "current.temperature_2m".
    fail(said(field, tr_noop("{0} is missing"), tr_noop("the answer is missing")));
  } else if (field.value->is_null()) {
    // TRANSLATORS: {0} is the path of a field, as in "current.temperature_2m";
    // null is JSON's word.
    fail(said(field, tr_noop("{0} is null"), tr_noop("the answer is null")));
  }
  return !failed();
}

void JsonFields::wrong_kind(const Field& field, const char* pattern, const char* whole) {
  fail(said(field, pattern, whole));
}

}  // namespace velumo::weather

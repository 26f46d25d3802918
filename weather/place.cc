#include "weather/place.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "platform/rules/translate.h"
#include "weather/utf8.h"

namespace velumo::weather {
namespace {

TextView trim_spaces(TextView text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == TextView::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool has_control_characters(TextView text) {
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = next_code_point(text, at).value_or(0);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

bool lower_equals(TextView text, TextView lower_case) {
  if (text.size() != lower_case.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower_case[i]) return false;
  }
  return true;
}

// A number as typed: digits with at most one dot, a sign before them; or one
// of the words for a number that is none (NaN). Nothing for anything else.
std::optional<double> number(TextView text) {
  TextView digits = text;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) digits.remove_prefix(1);
  for (TextView word : {"nan", "inf", "infinity"}) {
    if (lower_equals(digits, word)) return NAN;
  }
  const std::size_t dot = digits.find('.');
  const TextView whole = digits.substr(0, dot);
  const TextView fraction = dot == TextView::npos ? TextView() : digits.substr(dot + 1);
  const auto all_digits = [](TextView part) {
    return part.find_first_not_of("0123456789") == TextView::npos;
  };
  if (whole.size() + fraction.size() == 0 || !all_digits(whole) || !all_digits(fraction)) {
    return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too large, or too small to tell from 0.
    value = whole.find_first_not_of('0') == TextView::npos ? 0 : INFINITY;
  } else if (error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return text[0] == '-' ? -value : value;
}

// The words for one coordinate's problems, marked for translation: {0} is
// the number as typed, {1} the bound.
struct CoordinateWords {
  const char* not_finite;
  const char* outside;
};

// TRANSLATORS: {0} is a latitude as the user typed it, {1} the largest
// latitude, 90.
constexpr CoordinateWords kLatitude{tr_noop("latitude {0} is not a finite number"),
                                    tr_noop("latitude {0} is outside -{1} to {1}")};
// TRANSLATORS: {0} is a longitude as the user typed it, {1} the largest
// longitude, 180.
constexpr CoordinateWords kLongitude{tr_noop("longitude {0} is not a finite number"),
                                     tr_noop("longitude {0} is outside -{1} to {1}")};

// The problem with one coordinate, or "" when it is in range.
Text coordinate_problem(const CoordinateWords& words, TextView typed, double value, int bound) {
  if (std::isnan(value)) return velumo::fill(tr(words.not_finite), {typed});
  if (value < -bound || value > bound) {
    return velumo::fill(tr(words.outside), {typed, std::to_string(bound)});
  }
  return {};
}

bool looks_numeric(TextView text) {
  return text.find_first_not_of("0123456789+-., ") == TextView::npos;
}

}  // namespace

std::variant<PlaceSetting, Text> parse_place(TextView value) {
  // TRANSLATORS: what is wrong with a place the user gave; the line names it before.
  if (!is_utf8(value)) return tr("is not UTF-8 text");
  if (has_control_characters(value)) return tr("has control characters");
  const TextView text = trim_spaces(value);
  if (text.empty()) return tr("is empty");

  const std::size_t comma = text.find(',');
  if (comma != TextView::npos && text.find(',', comma + 1) == TextView::npos) {
    const TextView latitude_text = trim_spaces(text.substr(0, comma));
    const TextView longitude_text = trim_spaces(text.substr(comma + 1));
    const std::optional<double> latitude = number(latitude_text);
    const std::optional<double> longitude = number(longitude_text);
    if (latitude && longitude) {
      if (Text problem = coordinate_problem(kLatitude, latitude_text, *latitude, 90);
          !problem.empty()) {
        return problem;
      }
      if (Text problem = coordinate_problem(kLongitude, longitude_text, *longitude, 180);
          !problem.empty()) {
        return problem;
      }
      return PlaceSetting{"", Coordinates{*latitude, *longitude}};
    }
  }
  // TRANSLATORS: LAT,LON stays as it is: latitude and longitude, as in "52.52,13.41".
  if (looks_numeric(text)) return tr("is not LAT,LON in decimal degrees");
  return PlaceSetting{Text(text), std::nullopt};
}

}  // namespace velumo::weather

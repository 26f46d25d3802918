/*
 * Finds the units that a locale name or a setting's text stands for, and gives back the texts
 * kUnits holds for them.
 */
#include "weather/units.h"

#include <array>
#include <cstddef>

namespace velumo::weather {
namespace {

struct UnitsName {
  Units units;
  TextView name;
  TextView temperature_unit;
};

// units_name() and temperature_unit_parameter() index this table by the value of Units, so its
// rows must stay in the enum's order.
constexpr std::array<UnitsName, 2> kUnits{{
    {Units::metric, "metric", "celsius"},
    {Units::imperial, "imperial", "fahrenheit"},
}};

// The territories that measure in imperial units. Of these, glibc 2.36's
// locales mark only the US ones so ("measurement 2"); my_MM copies i18n.
constexpr std::array<TextView, 3> kImperialTerritories{"US", "LR", "MM"};

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_in_any_case(TextView a, TextView b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace

Units units_for_locale(TextView measurement_locale) {
  TextView rest = measurement_locale.substr(0, measurement_locale.find_first_of(".@"));
  TextView territory;
  // Each round drops the text up to the next separator and looks at the part after it, a later
  // two-letter part replacing an earlier one. In "zh-Hans-CN", "Hans" is passed over and "CN"
  // kept. The language itself is never a candidate.
  for (std::size_t cut = rest.find_first_of("_-"); cut != TextView::npos;
       cut = rest.find_first_of("_-")) {
    rest.remove_prefix(cut + 1);
    const TextView part = rest.substr(0, rest.find_first_of("_-"));
    if (part.size() == 2) territory = part;
  }
  for (TextView imperial : kImperialTerritories) {
    // For a name such as "C" the territory is still empty, matches no entry by its length, and the
    // result is metric.
    if (equal_in_any_case(territory, imperial)) return Units::imperial;
  }
  return Units::metric;
}

std::optional<Units> parse_units(TextView text) {
  for (const UnitsName& entry : kUnits) {
    if (equal_in_any_case(text, entry.name)) return entry.units;
  }
  return std::nullopt;
}

TextView units_name(Units units) { return kUnits[static_cast<std::size_t>(units)].name; }

TextView temperature_unit_parameter(Units units) {
  return kUnits[static_cast<std::size_t>(units)].temperature_unit;
}

}  // namespace velumo::weather

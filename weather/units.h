// The units temperatures are shown in.
//
// It handles: the units a measurement locale name stands for, the setting's
// text, and the forecast service's temperature_unit parameter.
// It does not handle: reading the locale from the system (the adapter does).
#pragma once

#include <optional>

#include "platform/text.h"

namespace velumo::weather {

enum class Units { metric, imperial };

/// Imperial for the territories that measure in imperial units (US, LR,
/// MM), metric for every other and for a name without one.
/// The territory is the locale name's last two-letter part after '_' or '-',
/// before '.' or '@': "en_US.UTF-8", "es-US", "zh-Hans-CN", "sr_RS@latin".
Units units_for_locale(TextView measurement_locale);

/// "metric" or "imperial", in any case; nothing for any other text.
std::optional<Units> parse_units(TextView text);

/// The setting's text of `units`: "metric" or "imperial".
TextView units_name(Units units);

/// The forecast service's temperature_unit: "celsius" or "fahrenheit".
TextView temperature_unit_parameter(Units units);

}  // namespace velumo::weather

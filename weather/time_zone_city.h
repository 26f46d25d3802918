// The city a time zone is named after, and the system's time zone as the
// places that hold it name it: the TZ variable, the /etc/localtime link and
// the Windows time zone key.
//
// It handles: the text only. A zone is named as in the tz database,
// "Area/City" or "Area/Region/City" ("America/Argentina/Buenos_Aires").
// It does not handle: reading the variable, the link or the registry (the
// adapters do), or checking that a zone exists.
#pragma once

#include <optional>

#include "platform/text.h"

namespace velumo::weather {

/// The city of a zone in one of the geographic areas, with spaces for '_':
/// "Europe/Berlin" -> "Berlin", "America/Argentina/Buenos_Aires" -> "Buenos
/// Aires". Nothing for a zone that names no city: "UTC", "Etc/GMT+2",
/// "EST5EDT", legacy aliases outside the areas ("US/Eastern") or inside them
/// that name a region ("Australia/NSW"), and anything that is no zone name.
std::optional<Text> city_of_time_zone(TextView zone);

/// The zone a TZ value names: "Europe/Berlin", ":Europe/Berlin" or a path
/// into a zoneinfo folder ("/usr/share/zoneinfo/Europe/Berlin"). A single
/// word without digits ("UTC") is a zone too; one with digits is a POSIX
/// rule ("CET-1CEST", "EST5EDT") and names none.
std::optional<Text> zone_of_tz_variable(TextView tz);

/// The zone /etc/localtime links to, from its target:
/// "/usr/share/zoneinfo/Europe/Berlin", "../usr/share/zoneinfo/America/New_York",
/// "/usr/share/zoneinfo/posix/Europe/Paris" (the posix/ and right/ copies).
std::optional<Text> zone_of_localtime_link(TextView target);

/// The zone a Windows time zone key name stands for, as CLDR maps it for the
/// world (territory 001), under its current tz database name. Keys of a
/// plain offset ("UTC", "UTC-11", "Dateline Standard Time") and unknown keys
/// give nothing.
std::optional<TextView> zone_of_windows_time_zone(TextView key);

}  // namespace velumo::weather

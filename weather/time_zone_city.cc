/*
 * Turns the spellings of a system time zone into a tz database name, and such a name into the city
 * it carries. zone_parts() is the shared check of a name's form: zone_name() accepts or refuses a
 * whole name by it, and city_of_time_zone() takes the last part of its result. Paths are first cut
 * down to the zone by zone_of_path(), while Windows keys are looked up in a table without parsing.
 * The check is of form alone, so a well-formed name of no existing zone passes zone_name().
 */
#include "weather/time_zone_city.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace velumo::weather {
namespace {

// The tz database's geographic areas: the first part of a zone with a city.
constexpr TextView kAreas[]{"Africa",   "America",   "Antarctica", "Arctic", "Asia",
                            "Atlantic", "Australia", "Europe",     "Indian", "Pacific"};

// Legacy aliases inside the areas whose last part is a region, not a city.
constexpr TextView kRegions[]{"America/Argentina/ComodRivadavia",
                              "America/Knox_IN",
                              "America/Virgin",
                              "Australia/ACT",
                              "Australia/LHI",
                              "Australia/NSW",
                              "Australia/North",
                              "Australia/Queensland",
                              "Australia/South",
                              "Australia/Tasmania",
                              "Australia/Victoria",
                              "Australia/West",
                              "Australia/Yancowinna"};

// clang-format off
// CLDR's windowsZones for territory 001; the older names CLDR keeps are given
// as the tz database now names them (Asia/Calcutta as Asia/Kolkata).
constexpr std::pair<TextView, TextView> kWindowsZones[]{
    {"AUS Central Standard Time", "Australia/Darwin"},
    {"AUS Eastern Standard Time", "Australia/Sydney"},
    {"Afghanistan Standard Time", "Asia/Kabul"},
    {"Alaskan Standard Time", "America/Anchorage"},
    {"Aleutian Standard Time", "America/Adak"},
    {"Altai Standard Time", "Asia/Barnaul"},
    {"Arab Standard Time", "Asia/Riyadh"},
    {"Arabian Standard Time", "Asia/Dubai"},
    {"Arabic Standard Time", "Asia/Baghdad"},
    {"Argentina Standard Time", "America/Argentina/Buenos_Aires"},
    {"Astrakhan Standard Time", "Europe/Astrakhan"},
    {"Atlantic Standard Time", "America/Halifax"},
    {"Aus Central W. Standard Time", "Australia/Eucla"},
    {"Azerbaijan Standard Time", "Asia/Baku"},
    {"Azores Standard Time", "Atlantic/Azores"},
    {"Bahia Standard Time", "America/Bahia"},
    {"Bangladesh Standard Time", "Asia/Dhaka"},
    {"Belarus Standard Time", "Europe/Minsk"},
    {"Bougainville Standard Time", "Pacific/Bougainville"},
    {"Canada Central Standard Time", "America/Regina"},
    {"Cape Verde Standard Time", "Atlantic/Cape_Verde"},
    {"Caucasus Standard Time", "Asia/Yerevan"},
    {"Cen. Australia Standard Time", "Australia/Adelaide"},
    {"Central America Standard Time", "America/Guatemala"},
    {"Central Brazilian Standard Time", "America/Cuiaba"},
    {"Central Europe Standard Time", "Europe/Budapest"},
    {"Central European Standard Time", "Europe/Warsaw"},
    {"Central Pacific Standard Time", "Pacific/Guadalcanal"},
    {"Central Standard Time", "America/Chicago"},
    {"Central Standard Time (Mexico)", "America/Mexico_City"},
    {"Chatham Islands Standard Time", "Pacific/Chatham"},
    {"China Standard Time", "Asia/Shanghai"},
    {"Cuba Standard Time", "America/Havana"},
    {"E. Africa Standard Time", "Africa/Nairobi"},
    {"E. Australia Standard Time", "Australia/Brisbane"},
    {"E. Europe Standard Time", "Europe/Chisinau"},
    {"E. South America Standard Time", "America/Sao_Paulo"},
    {"Easter Island Standard Time", "Pacific/Easter"},
    {"Eastern Standard Time", "America/New_York"},
    {"Eastern Standard Time (Mexico)", "America/Cancun"},
    {"Egypt Standard Time", "Africa/Cairo"},
    {"Ekaterinburg Standard Time", "Asia/Yekaterinburg"},
    {"FLE Standard Time", "Europe/Kyiv"},
    {"Fiji Standard Time", "Pacific/Fiji"},
    {"GMT Standard Time", "Europe/London"},
    {"GTB Standard Time", "Europe/Bucharest"},
    {"Georgian Standard Time", "Asia/Tbilisi"},
    {"Greenland Standard Time", "America/Nuuk"},
    {"Greenwich Standard Time", "Atlantic/Reykjavik"},
    {"Haiti Standard Time", "America/Port-au-Prince"},
    {"Hawaiian Standard Time", "Pacific/Honolulu"},
    {"India Standard Time", "Asia/Kolkata"},
    {"Iran Standard Time", "Asia/Tehran"},
    {"Israel Standard Time", "Asia/Jerusalem"},
    {"Jordan Standard Time", "Asia/Amman"},
    {"Kaliningrad Standard Time", "Europe/Kaliningrad"},
    {"Korea Standard Time", "Asia/Seoul"},
    {"Libya Standard Time", "Africa/Tripoli"},
    {"Line Islands Standard Time", "Pacific/Kiritimati"},
    {"Lord Howe Standard Time", "Australia/Lord_Howe"},
    {"Magadan Standard Time", "Asia/Magadan"},
    {"Magallanes Standard Time", "America/Punta_Arenas"},
    {"Marquesas Standard Time", "Pacific/Marquesas"},
    {"Mauritius Standard Time", "Indian/Mauritius"},
    {"Middle East Standard Time", "Asia/Beirut"},
    {"Montevideo Standard Time", "America/Montevideo"},
    {"Morocco Standard Time", "Africa/Casablanca"},
    {"Mountain Standard Time", "America/Denver"},
    {"Myanmar Standard Time", "Asia/Yangon"},
    {"N. Central Asia Standard Time", "Asia/Novosibirsk"},
    {"Namibia Standard Time", "Africa/Windhoek"},
    {"Nepal Standard Time", "Asia/Kathmandu"},
    {"New Zealand Standard Time", "Pacific/Auckland"},
    {"Newfoundland Standard Time", "America/St_Johns"},
    {"Norfolk Standard Time", "Pacific/Norfolk"},
    {"North Asia East Standard Time", "Asia/Irkutsk"},
    {"North Asia Standard Time", "Asia/Krasnoyarsk"},
    {"North Korea Standard Time", "Asia/Pyongyang"},
    {"Omsk Standard Time", "Asia/Omsk"},
    {"Pacific SA Standard Time", "America/Santiago"},
    {"Pacific Standard Time", "America/Los_Angeles"},
    {"Pacific Standard Time (Mexico)", "America/Tijuana"},
    {"Pakistan Standard Time", "Asia/Karachi"},
    {"Paraguay Standard Time", "America/Asuncion"},
    {"Qyzylorda Standard Time", "Asia/Qyzylorda"},
    {"Romance Standard Time", "Europe/Paris"},
    {"Russia Time Zone 10", "Asia/Srednekolymsk"},
    {"Russia Time Zone 11", "Asia/Kamchatka"},
    {"Russia Time Zone 3", "Europe/Samara"},
    {"Russian Standard Time", "Europe/Moscow"},
    {"SA Eastern Standard Time", "America/Cayenne"},
    {"SA Pacific Standard Time", "America/Bogota"},
    {"SA Western Standard Time", "America/La_Paz"},
    {"SE Asia Standard Time", "Asia/Bangkok"},
    {"Saint Pierre Standard Time", "America/Miquelon"},
    {"Sakhalin Standard Time", "Asia/Sakhalin"},
    {"Samoa Standard Time", "Pacific/Apia"},
    {"Sao Tome Standard Time", "Africa/Sao_Tome"},
    {"Saratov Standard Time", "Europe/Saratov"},
    {"Singapore Standard Time", "Asia/Singapore"},
    {"South Africa Standard Time", "Africa/Johannesburg"},
    {"South Sudan Standard Time", "Africa/Juba"},
    {"Sri Lanka Standard Time", "Asia/Colombo"},
    {"Sudan Standard Time", "Africa/Khartoum"},
    {"Syria Standard Time", "Asia/Damascus"},
    {"Taipei Standard Time", "Asia/Taipei"},
    {"Tasmania Standard Time", "Australia/Hobart"},
    {"Tocantins Standard Time", "America/Araguaina"},
    {"Tokyo Standard Time", "Asia/Tokyo"},
    {"Tomsk Standard Time", "Asia/Tomsk"},
    {"Tonga Standard Time", "Pacific/Tongatapu"},
    {"Transbaikal Standard Time", "Asia/Chita"},
    {"Turkey Standard Time", "Europe/Istanbul"},
    {"Turks And Caicos Standard Time", "America/Grand_Turk"},
    {"US Eastern Standard Time", "America/Indiana/Indianapolis"},
    {"US Mountain Standard Time", "America/Phoenix"},
    {"Ulaanbaatar Standard Time", "Asia/Ulaanbaatar"},
    {"Venezuela Standard Time", "America/Caracas"},
    {"Vladivostok Standard Time", "Asia/Vladivostok"},
    {"Volgograd Standard Time", "Europe/Volgograd"},
    {"W. Australia Standard Time", "Australia/Perth"},
    {"W. Central Africa Standard Time", "Africa/Lagos"},
    {"W. Europe Standard Time", "Europe/Berlin"},
    {"W. Mongolia Standard Time", "Asia/Hovd"},
    {"West Asia Standard Time", "Asia/Tashkent"},
    {"West Bank Standard Time", "Asia/Hebron"},
    {"West Pacific Standard Time", "Pacific/Port_Moresby"},
    {"Yakutsk Standard Time", "Asia/Yakutsk"},
    {"Yukon Standard Time", "America/Whitehorse"},
};
// clang-format on

constexpr bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The parts of a zone name between its slashes, or none when one of them is
// not a part of a tz database name: letters, digits, '_', '-' and '+',
// starting with a letter.
std::vector<TextView> zone_parts(TextView zone) {
  // The parts are views into the caller's text and must not outlive it.
  std::vector<TextView> parts;
  // Each round takes the part before the next slash. "America/Argentina/Buenos_Aires" gives three
  // parts; "Europe//Berlin", "/Europe" and "Europe/" each meet an empty part and give none.
  while (true) {
    const std::size_t slash = zone.find('/');
    const TextView part = zone.substr(0, slash);
    // The test for an empty part comes first because part[0] needs a character to read.
    const bool valid =
        !part.empty() && is_letter(part[0]) && std::all_of(part.begin(), part.end(), [](char c) {
          return is_letter(c) || is_digit(c) || c == '_' || c == '-' || c == '+';
        });
    // One bad part discards those already collected, so callers need only look for an empty
    // result.
    if (!valid) return {};
    parts.push_back(part);
    // No slash was left, so this part was the last. The test must stay before remove_prefix: npos
    // + 1 wraps to 0, and the loop would take the same part forever.
    if (slash == TextView::npos) return parts;
    zone.remove_prefix(slash + 1);
  }
}

bool has_digit(TextView text) { return std::any_of(text.begin(), text.end(), is_digit); }

// `zone` when it is a zone name: parts as above, and a single one without
// digits (one with digits is a POSIX rule).
std::optional<Text> zone_name(TextView zone) {
  const std::vector<TextView> parts = zone_parts(zone);
  // "UTC" passes and "EST5EDT" does not, while "Etc/GMT+2" may keep its digit because it has two
  // parts. A rule with a comma, such as "CET-1CEST,M3.5.0,M10.5.0/3", already fails in
  // zone_parts().
  if (parts.empty() || (parts.size() == 1 && has_digit(zone))) return std::nullopt;
  return Text(zone);
}

// The zone of a path into a zoneinfo folder, or of its posix/ or right/ copy.
std::optional<Text> zone_of_path(TextView path) {
  constexpr TextView kFolder = "zoneinfo/";
  // The last "zoneinfo/" counts, whatever the folders before it are called. In
  // "/usr/share/zoneinfo/Europe/Berlin" it is found at 11, and the zone starts at 11 + 9 = 20.
  const std::size_t folder = path.rfind(kFolder);
  // The match must begin the path or follow a slash, so "/opt/myzoneinfo/Europe/Berlin" gives
  // nothing. Testing folder > 0 first keeps folder - 1 from wrapping when the path starts with
  // "zoneinfo/".
  if (folder == TextView::npos || (folder > 0 && path[folder - 1] != '/')) return std::nullopt;
  TextView zone = path.substr(folder + kFolder.size());
  // The copies repeat the zone names below their own folder, so "posix/Europe/Paris" has to come
  // out as "Europe/Paris".
  for (TextView copy : {"posix/", "right/"}) {
    if (zone.starts_with(copy)) zone.remove_prefix(copy.size());
  }
  // What is left must still have the form of a zone name: "/usr/share/zoneinfo/" alone leaves an
  // empty text, which is refused.
  return zone_name(zone);
}

}  // namespace

std::optional<Text> city_of_time_zone(TextView zone) {
  const std::vector<TextView> parts = zone_parts(zone);
  // The size test covers both an ill-formed name, which has no parts, and a single word such as
  // "UTC". It must come first, since back() of an empty vector is undefined.
  if (parts.size() < 2 || has_digit(parts.back())) return std::nullopt;
  // The area must match exactly, case included: "US/Eastern" and "Etc/UTC" have two parts but stop
  // here, as does "europe/berlin".
  if (std::find(std::begin(kAreas), std::end(kAreas), parts.front()) == std::end(kAreas))
    return std::nullopt;
  // These aliases pass the area test, so only the list tells them from cities. The whole zone is
  // compared, not just its last part.
  if (std::find(std::begin(kRegions), std::end(kRegions), zone) != std::end(kRegions))
    return std::nullopt;
  // The middle part of "America/Argentina/Buenos_Aires" is dropped. The copy is needed because '_'
  // is replaced in place; a '-' stays, as in "Port-au-Prince".
  Text city(parts.back());
  std::replace(city.begin(), city.end(), '_', ' ');
  return city;
}

std::optional<Text> zone_of_tz_variable(TextView tz) {
  // The colon has to go before the slash is looked for, so that
  // ":/usr/share/zoneinfo/Europe/Berlin" is still taken as a path.
  if (tz.starts_with(':')) tz.remove_prefix(1);
  if (tz.starts_with('/')) return zone_of_path(tz);
  // An empty value ends here too and gives nothing, because its one part is empty.
  return zone_name(tz);
}

// A link target may be relative, so unlike a TZ value it need not start with a slash; one outside
// a zoneinfo folder gives nothing.
std::optional<Text> zone_of_localtime_link(TextView target) { return zone_of_path(target); }

// The returned view points into kWindowsZones, whose string literals last as long as the program,
// so no copy is made.
std::optional<TextView> zone_of_windows_time_zone(TextView key) {
  for (const auto& [windows, zone] : kWindowsZones) {
    // The key must match in full, case included: "Central Standard Time" gives America/Chicago,
    // and the same key with " (Mexico)" after it gives America/Mexico_City.
    if (windows == key) return zone;
  }
  return std::nullopt;
}

}  // namespace velumo::weather

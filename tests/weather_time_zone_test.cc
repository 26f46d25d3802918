/*
 * Tests four lookups that turn text into an optional and answer nullopt for what they don't
 * accept. Three of them find a zone name, from the TZ variable, the target of the localtime link
 * or a Windows time zone key; city_of_time_zone then takes the city out of such a name. The tables
 * hold as many refusals as matches because a wrong guess would show another place's weather.
 */
#include "weather/time_zone_city.h"

#include <gtest/gtest.h>

namespace velumo::weather {
namespace {

using Expected = std::optional<Text>;

TEST(TimeZoneCity, TheCityOfAZoneInAGeographicArea) {
  // The city is the last part of the name, with underscores turned into spaces and hyphens kept:
  // America/Argentina/Buenos_Aires gives Buenos Aires. The first part has to be a geographic area,
  // which rules out Etc, US and Canada. Names that stand for a state or a region, such as
  // Australia/NSW, are refused although their area is accepted. Matching is exact, so lower case,
  // a trailing space or an empty part gives nothing.
  const std::pair<const char*, Expected> cases[] = {
      {"Europe/Berlin", "Berlin"},
      {"America/New_York", "New York"},
      {"America/Argentina/Buenos_Aires", "Buenos Aires"},
      {"Asia/Ho_Chi_Minh", "Ho Chi Minh"},
      {"America/Port-au-Prince", "Port-au-Prince"},
      {"America/North_Dakota/New_Salem", "New Salem"},
      {"Antarctica/DumontDUrville", "DumontDUrville"},
      {"Atlantic/Cape_Verde", "Cape Verde"},
      {"Australia/Sydney", "Sydney"},
      {"Australia/Canberra", "Canberra"},
      {"UTC", std::nullopt},
      {"Etc/UTC", std::nullopt},
      {"Etc/GMT+2", std::nullopt},
      {"GMT", std::nullopt},
      {"Zulu", std::nullopt},
      {"Factory", std::nullopt},
      {"EST5EDT", std::nullopt},
      {"US/Eastern", std::nullopt},
      {"Canada/Pacific", std::nullopt},
      {"Australia/NSW", std::nullopt},
      {"Australia/West", std::nullopt},
      {"America/Knox_IN", std::nullopt},
      {"Europe", std::nullopt},
      {"Europe/", std::nullopt},
      {"/Europe/Berlin", std::nullopt},
      {"Europe//Berlin", std::nullopt},
      {"Europe/../Berlin", std::nullopt},
      {"Europe/Berlin ", std::nullopt},
      {"Europe/<b>", std::nullopt},
      {"europe/berlin", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [zone, city] : cases) EXPECT_EQ(city_of_time_zone(zone), city) << zone;
}

TEST(TimeZoneCity, TheZoneOfTheTzVariable) {
  // A leading colon is dropped first, then a path up to its zoneinfo directory, then posix/. The
  // directory must be called exactly zoneinfo, so myzoneinfo doesn't count. POSIX rules give
  // nothing, because they state offsets and not a place. Zones without a city, such as UTC, still
  // pass here; it is city_of_time_zone that refuses them.
  const std::pair<const char*, Expected> cases[] = {
      {"Europe/Berlin", "Europe/Berlin"},
      {":Europe/Berlin", "Europe/Berlin"},
      {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
      {":/usr/share/zoneinfo/America/Indiana/Indianapolis", "America/Indiana/Indianapolis"},
      {"/usr/share/zoneinfo/posix/Asia/Tokyo", "Asia/Tokyo"},
      {"Etc/GMT-14", "Etc/GMT-14"},
      {"UTC", "UTC"},
      {"CET-1CEST", std::nullopt},
      {"CET-1CEST,M3.5.0,M10.5.0/3", std::nullopt},
      {"EST5EDT", std::nullopt},
      {"<+0330>-3:30", std::nullopt},
      {"/etc/my_zone", std::nullopt},
      {"/usr/share/myzoneinfo/Europe/Berlin", std::nullopt},
      {"../Europe/Berlin", std::nullopt},
      {":", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [tz, zone] : cases) EXPECT_EQ(zone_of_tz_variable(tz), zone) << tz;
}

TEST(TimeZoneCity, TheZoneOfTheLocaltimeLink) {
  // What follows zoneinfo/ is the zone, wherever the directory lies and whether the link is
  // relative or absolute. The posix/ and right/ trees hold the same zones, so that part is
  // dropped. Nothing after the directory, or a slash at the end, gives no zone.
  const std::pair<const char*, Expected> cases[] = {
      {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
      {"../usr/share/zoneinfo/America/New_York", "America/New_York"},
      {"/usr/share/zoneinfo/posix/Europe/Paris", "Europe/Paris"},
      {"/usr/share/zoneinfo/right/Europe/Paris", "Europe/Paris"},
      {"/var/db/timezone/zoneinfo/Asia/Shanghai", "Asia/Shanghai"},
      {"/usr/share/zoneinfo/Etc/UTC", "Etc/UTC"},
      {"/usr/share/zoneinfo/UTC", "UTC"},
      {"/usr/share/zoneinfo/", std::nullopt},
      {"/usr/share/zoneinfo/Europe/Berlin/", std::nullopt},
      {"/etc/timezone", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [target, zone] : cases)
    EXPECT_EQ(zone_of_localtime_link(target), zone) << target;
}

TEST(TimeZoneCity, TheZoneOfAWindowsKeyAsCldrMapsItForTheWorld) {
  // Keys match whole and by case. Keys that stand for a bare offset, such as UTC-11, give no zone,
  // as no city belongs to them. "UTC" gives none here either, though the TZ variable's reading
  // accepts the same text.
  const std::pair<const char*, std::optional<TextView>> cases[] = {
      {"W. Europe Standard Time", "Europe/Berlin"},
      {"Eastern Standard Time", "America/New_York"},
      {"China Standard Time", "Asia/Shanghai"},
      {"Tokyo Standard Time", "Asia/Tokyo"},
      {"GMT Standard Time", "Europe/London"},
      {"Greenwich Standard Time", "Atlantic/Reykjavik"},
      {"Romance Standard Time", "Europe/Paris"},
      {"India Standard Time", "Asia/Kolkata"},  // CLDR: Asia/Calcutta
      {"FLE Standard Time", "Europe/Kyiv"},
      {"US Eastern Standard Time", "America/Indiana/Indianapolis"},
      {"Argentina Standard Time", "America/Argentina/Buenos_Aires"},
      {"SE Asia Standard Time", "Asia/Bangkok"},
      {"AUS Eastern Standard Time", "Australia/Sydney"},
      {"Russia Time Zone 3", "Europe/Samara"},
      {"UTC", std::nullopt},
      {"UTC-11", std::nullopt},
      {"Dateline Standard Time", std::nullopt},
      {"w. europe standard time", std::nullopt},
      {"Berlin Standard Time", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [key, zone] : cases) EXPECT_EQ(zone_of_windows_time_zone(key), zone) << key;
}

}  // namespace
}  // namespace velumo::weather

// Addresses from outside: hosts and pages given in the settings, addresses
// a page navigates to, stations named on the command line. What one check
// lets through, the others agree with.
#include <variant>

#include "fuzz/fuzz_input.h"
#include "platform/rules/url_policy.h"
#include "settings/address_check.h"
#include "settings/station_setting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velumo;
  const TextView input = fuzz::text(data, size);

  // An empty problem text means the check accepts the input, so a refused host is no finding and
  // skips these promises.
  if (host_problem(input).empty()) {
    fuzz::expect(input.find_first_of(" /\t\r\n") == TextView::npos,
                 "a host has no spaces and no path");
    fuzz::expect(page_problem("http://" + Text(input) + "/").empty(),
                 "a good host makes a good page address");
  }

  const std::optional<Text> scheme = url_scheme(input);
  // The promise runs one way: an address may have a scheme and still be refused.
  if (navigation_allowed(input)) fuzz::expect(scheme.has_value(), "an allowed address has a scheme");
  if (page_problem(input).empty()) {
    fuzz::expect(navigation_allowed(input), "a page that may be set may be opened");
  }
  if (const std::optional<Text> name = own_page_name(input)) {
    // An empty optional compares unequal to a scheme, so an own page for which no scheme was read
    // breaks this promise too.
    fuzz::expect(scheme == kOwnScheme, "an own page is at velumo:");
    fuzz::expect(navigation_allowed(input), "an own page may be opened");
  }

  const auto station = parse_station(input);
  if (const auto* setting = std::get_if<StationSetting>(&station)) {
    fuzz::expect(!setting->value.empty(), "a station setting names something");
    // Only the address kind must pass the page check; for other kinds the value need only be
    // non-empty.
    if (setting->kind == StationSetting::Kind::address)
      fuzz::expect(page_problem(setting->value).empty(), "a station's address is a page");
  } else {
    // The variant holds the reason as text when it holds no setting, and an empty reason ends the
    // run.
    fuzz::expect(!std::get<Text>(station).empty(), "a bad station is said why");
  }
  return 0;
}

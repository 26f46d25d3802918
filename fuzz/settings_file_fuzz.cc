// The settings file, as the user (or anything that writes there) left it:
// every value that comes through is one the checks pass.
#include <variant>

#include "fuzz/fuzz_input.h"
#include "settings/address_check.h"
#include "settings/settings_file.h"

namespace velumo::fuzz {

void expect_checked(const Choice& choice) {
  for (const auto& host : {choice.weather_host, choice.radio_host})
    expect(!host || host_problem(*host).empty(), "a host that reaches the program is a host");
  for (const auto& page : {choice.weather_page, choice.radio_page})
    expect(!page || page_problem(*page).empty(), "a page that reaches the program is a page");
}

}  // namespace velumo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velumo;
  const auto read = parse_settings("/home/user/.config/velumo/velumo.conf", fuzz::text(data, size));
  if (const auto* file = std::get_if<SettingsFile>(&read)) {
    fuzz::expect_checked(file->choice);
    for (const Text& warning : file->warnings) fuzz::expect(!warning.empty(), "a warning says something");
  } else {
    fuzz::expect(!std::get<Problem>(read).reason.empty(), "a problem has a reason");
  }
  return 0;
}

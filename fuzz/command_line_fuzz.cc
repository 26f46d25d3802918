// The command line: the input's NUL-separated pieces are the arguments.
// Whatever is accepted passes the checks.
#include <variant>

#include "fuzz/fuzz_input.h"
#include "settings/address_check.h"
#include "settings/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velumo;
  // Empty input still gives one argument, an empty one, and two NULs in a row give an empty
  // argument between them. The views point into `data`, which stays in place for the whole call.
  const std::vector<TextView> arguments = fuzz::fields(fuzz::text(data, size), '\0');
  const auto read = parse_command_line(arguments);
  if (const auto* line = std::get_if<CommandLine>(&read)) {
    const Choice& choice = line->choice;
    // A host that was not given is an empty optional and passes; only given ones are checked.
    for (const auto& host : {choice.weather_host, choice.radio_host})
      fuzz::expect(!host || host_problem(*host).empty(), "an accepted host is a host");
    for (const auto& page : {choice.weather_page, choice.radio_page})
      fuzz::expect(!page || page_problem(*page).empty(), "an accepted page is a page");
  } else {
    fuzz::expect(!std::get<Problem>(read).reason.empty(), "a problem has a reason");
  }
  return 0;
}

// The station directory's answers as its servers sent them: a search's
// stations and the list of servers, and what is made of them (the line
// that names a station, the click and search addresses, the servers'
// order).
#include <algorithm>

#include "fuzz/fuzz_input.h"
#include "radio/directory.h"
#include "settings/address_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velumo;
  const TextView body = fuzz::text(data, size);

  const DirectorySearch search = read_station_search(body);
  fuzz::expect(search.stations.empty() || search.problem.empty(), "stations come without a problem");
  for (const DirectoryStation& station : search.stations) {
    const Text line = describe(station);
    fuzz::expect(line.find('\n') == Text::npos, "a station is named in one line");
    const Text click = click_url("https://directory.example", station.uuid);
    fuzz::expect(click.empty() || page_problem(click).empty(), "a click address is a page");
    const Text found = station_search_url("https://directory.example", station.name);
    fuzz::expect(page_problem(found).empty(), "a search address is a page");
  }

  const std::vector<Text> servers = read_server_list(body);
  for (const Text& server : servers)
    fuzz::expect(!server.empty() && std::none_of(server.begin(), server.end(),
                                                 [](char c) { return c >= 'A' && c <= 'Z'; }),
                 "a server's name is in lower case");
  const std::vector<Text> ordered = shuffled_servers(servers, static_cast<std::uint32_t>(size));
  fuzz::expect(ordered.size() <= servers.size(), "no server is made up");
  for (const Text& address : ordered)
    fuzz::expect(page_problem(address).empty(), "a server's address is a page");
  return 0;
}

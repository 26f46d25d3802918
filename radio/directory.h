// The station directory's answers and addresses: station searches, the list
// of its servers, the click that counts a listener, and one line naming a
// station.
//
// It handles: the directory's JSON as its servers send it (numbers also as
// strings, fields missing or null), and any other body without throwing or
// crashing; the addresses of a search and a click; the order in which to try
// the servers.
// It does not handle: DNS, fetching, retrying on the next server, or choosing
// among the stations found.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace velumo {

/// One station as the directory describes it.
struct DirectoryStation {
  Text uuid{};  ///< "stationuuid"
  Text name{};
  Text url{};           ///< what the station gave: often a playlist
  Text url_resolved{};  ///< the stream itself; `url` when the directory gave no usable one
  Text country{};
  Text countrycode{};
  Text codec{};     ///< "MP3", "AAC", "OGG", ...
  int bitrate = 0;  ///< kbit/s, 0 when unknown
  bool hls = false;
};

/// What a station search found.
struct DirectorySearch {
  std::vector<DirectoryStation> stations;  ///< in the directory's order
  Text problem;  ///< "" when the body was a list of stations, else a few words
};

/// Reads the answer of /json/stations/search: a JSON array of stations.
/// Stations without an http: or https: url_resolved or url are left out.
DirectorySearch read_station_search(TextView body);

/// The servers' names ("de1.api.radio-browser.info") in the answer of
/// /json/servers, in lower case, each once; none when the body is no such list.
std::vector<Text> read_server_list(TextView body);

/// The address of a search by `name` on the server at `base`
/// ("https://de1.api.radio-browser.info"): the ten stations most clicked.
Text station_search_url(TextView base, TextView name);

/// The address that counts a click on the station `uuid` on the server at
/// `base`; "" when `uuid` is not hex digits and dashes.
Text click_url(TextView base, TextView uuid);

/// One line naming `station`: "Groove Salad (United States, MP3, 128 kbit/s)",
/// leaving out what the directory did not say.
Text describe(const DirectoryStation& station);

/// "https://NAME" for each of `names` that is a host name, in an order that
/// `seed` decides: the same on every machine for the same seed.
std::vector<Text> shuffled_servers(std::vector<Text> names, std::uint32_t seed);

}  // namespace velumo

// The station directory's side and the playlists stations publish: a small
// table of stations searched and answered as the directory does under
// /json/ (search by name, by id, the click count, the server list), and PLS
// and extended M3U playlists of streams.
//
// Counts a click once per client address, station and day, as the
// directory does. Knows no votes, no station changes and no check history.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "demo/query.h"

namespace velumo::demo {

/// A station as the directory lists it.
struct Station {
  std::string stationuuid;
  std::string changeuuid;
  std::string name;
  std::string url;           // what the station gave: often a playlist
  std::string url_resolved;  // the stream itself
  std::string homepage;
  std::string favicon;
  std::string tags;  // comma-separated
  std::string country;
  std::string countrycode;
  std::string state;
  std::string language;
  std::string languagecodes;
  std::string codec = "MP3";
  int bitrate = 128;
  int hls = 0;
  int lastcheckok = 1;
  int votes = 0;
  int clickcount = 0;  // before the clicks this directory counts
};

/// The demo site's stations, on the site at `base` ("http://127.0.0.1:PORT"):
/// "Velumo Demo Radio", whose address is the PLS playlist of the live stream
/// and whose stream is the live stream itself; an old server of it, the most
/// clicked, that the directory's checkers no longer hear and that is gone;
/// and "Classic Velumo Demo Radio", the least clicked and first by name,
/// which plays the tune once. So a search by the name finds the live stream
/// first only when it hides the broken and puts the most clicked first.
std::vector<Station> demo_stations(const std::string& base);

class StationDirectory {
 public:
  explicit StationDirectory(std::vector<Station> stations = {});

  /// Lists `stations` from now on; the clicks counted so far stay.
  void set_stations(std::vector<Station> stations);
  /// Answers GET `path` (beginning with /json/) with `query`, for a client
  /// at address `client` on `day` (days since 1970): the stations found by
  /// /json/stations/search or /json/stations/byuuid/UUID, the click of
  /// /json/url/UUID, or /json/servers. 404 for any other path.
  ServiceAnswer answer(std::string_view path, const Query& query, std::string_view client,
                       long day);
  /// The clicks on `uuid` counted so far.
  int clicks(std::string_view uuid) const;

 private:
  ServiceAnswer search(const Query& query) const;
  ServiceAnswer click(const std::string& uuid, std::string_view client, long day);
  const Station* find(std::string_view uuid) const;
  int clickcount(const Station& station) const;

  std::vector<Station> stations_;
  std::set<std::tuple<std::string, std::string, long>> clicked_;  // address, station, day
  std::map<std::string, int, std::less<>> clicks_;
};

/// One stream of a playlist.
struct PlaylistEntry {
  std::string url;
  std::string title;
};

/// A PLS playlist (version 2) of `entries`, each of endless length.
std::string pls_playlist(const std::vector<PlaylistEntry>& entries);
/// An extended M3U playlist of `entries`, each of endless length.
std::string m3u_playlist(const std::vector<PlaylistEntry>& entries);

}  // namespace velumo::demo

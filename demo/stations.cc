/*
 * Keeps a list of radio stations and answers a directory's requests about it as JSON: a filtered
 * and sorted search, a lookup by uuid, a click and the list of servers. answer picks the request
 * by its path; search keeps the stations that pass wanted, while click finds one and counts it
 * once for each client, uuid and day. These counts are added to a station's own number when it is
 * shown or sorted by clicks, so a click changes later searches. The playlist writers at the end
 * use none of this state.
 */
#include "demo/stations.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace velumo::demo {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kSearch = "/json/stations/search";
constexpr std::string_view kByUuid = "/json/stations/byuuid/";
constexpr std::string_view kClick = "/json/url/";
constexpr std::string_view kServers = "/json/servers";

// Folds ASCII letters only, whatever the locale; other bytes, as in Chinese names, pass unchanged.
char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_folded(std::string_view a, std::string_view b) {
  // The sizes come first, since std::equal would otherwise read past a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return folded(x) == folded(y); });
}

bool contains_folded(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  // Adding on the left, rather than subtracting on the right, keeps the unsigned sizes from
  // wrapping when part is longer than text; the loop then does not run.
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (equal_folded(text.substr(at, part.size()), part)) return true;
  }
  return false;
}

std::string dump(const Json& json) {
  // Gives one compact line; bytes that are not valid UTF-8 become the replacement character, where
  // the default handler would throw.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Null means the key is absent, which differs from a key with an empty text. The pointer leads
// into the query and lasts no longer than it.
const std::string* value(const Query& query, const char* key) {
  auto found = query.find(key);
  return found == query.end() ? nullptr : &found->second;
}

bool flag(const Query& query, const char* key) {
  const std::string* text = value(query, key);
  return text && (*text == "true" || *text == "1");
}

// A number parameter; a missing or unreadable one is `otherwise`.
long number(const Query& query, const char* key, long otherwise) {
  const std::string* text = value(query, key);
  if (!text) return otherwise;
  long out = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), out);
  // The whole text has to be the number: "128" is read, while "128k", "+128" and "" give
  // `otherwise`.
  return error == std::errc() && end == text->data() + text->size() ? out : otherwise;
}

// The filters of a search; an empty text filters nothing.
bool wanted(const Station& station, const Query& query) {
  if (const std::string* name = value(query, "name")) {
    if (flag(query, "nameExact") ? !equal_folded(station.name, *name)
                                 : !contains_folded(station.name, *name))
      return false;
  }
  if (const std::string* tag = value(query, "tag")) {
    if (!contains_folded(station.tags, *tag)) return false;
  }
  // These two must match whole, though not in case: "cn" finds CN, "c" does not.
  for (auto [key, field] :
       {std::pair{"countrycode", &station.countrycode}, std::pair{"codec", &station.codec}}) {
    const std::string* text = value(query, key);
    if (text && !text->empty() && !equal_folded(*field, *text)) return false;
  }
  if (flag(query, "hidebroken") && station.lastcheckok != 1) return false;
  if (flag(query, "is_https") && station.url_resolved.rfind("https:", 0) != 0) return false;
  // Both bounds are included, so 353 passes a bitrateMin of 353. An unreadable bound counts as a
  // missing one.
  return station.bitrate >= number(query, "bitrateMin", 0) &&
         station.bitrate <= number(query, "bitrateMax", std::numeric_limits<int>::max());
}

// The count is passed in because the station's own field lacks the clicks counted here.
Json station_json(const Station& station, int clickcount) {
  return Json{{"changeuuid", station.changeuuid},
              {"stationuuid", station.stationuuid},
              {"serveruuid", nullptr},
              {"name", station.name},
              {"url", station.url},
              {"url_resolved", station.url_resolved},
              {"homepage", station.homepage},
              {"favicon", station.favicon},
              {"tags", station.tags},
              {"country", station.country},
              {"countrycode", station.countrycode},
              {"iso_3166_2", ""},
              {"state", station.state},
              {"language", station.language},
              {"languagecodes", station.languagecodes},
              {"votes", station.votes},
              {"codec", station.codec},
              {"bitrate", station.bitrate},
              {"hls", station.hls},
              {"lastcheckok", station.lastcheckok},
              {"clickcount", clickcount},
              {"clicktrend", 0},
              {"ssl_error", 0},
              {"geo_lat", nullptr},
              {"geo_long", nullptr},
              {"has_extended_info", false}};
}

}  // namespace

// `base` comes without a slash at its end, as each path brings its own. The other two stations
// start as copies of live, so a field not set for them keeps live's value.
std::vector<Station> demo_stations(const std::string& base) {
  Station live;
  live.stationuuid = "6a4f2c3e-9b1d-4e8a-b5f7-0d2c8e1a7b93";
  live.changeuuid = "c1e7b2d4-5a3f-4c9e-8b6d-2f0a9e4c1d75";
  live.name = "Velumo Demo Radio";
  live.url = base + "/stream.pls";
  live.url_resolved = base + "/live.wav";
  live.homepage = base + "/";
  live.tags = "ambient,chill,demo";
  live.country = "China";
  live.countrycode = "CN";
  live.language = "chinese";
  live.languagecodes = "zh";
  // 16-bit mono PCM at 22050 Hz.
  live.codec = "WAV";
  // 22050 samples of 16 bits are 352,800 bits a second, rounded to 353 kbit.
  live.bitrate = 353;
  live.votes = 7;
  live.clickcount = 42;

  Station gone = live;
  gone.stationuuid = "0b9d3f71-2c4e-4a8b-9e6f-5d1c7a3b2e80";
  gone.changeuuid = "e4a1c9b7-3d2f-4e6a-8c5b-1f7d9e2a4c63";
  gone.name = "Velumo Demo Radio (old server)";
  // The radio server answers these paths with 404, which fits the lastcheckok of 0 that makes
  // hidebroken leave this station out.
  gone.url = base + "/old/stream.pls";
  gone.url_resolved = base + "/old/live.wav";
  gone.lastcheckok = 0;
  gone.votes = 30;
  gone.clickcount = 97;

  Station classic = live;
  classic.stationuuid = "f27c5a1e-8d3b-4f9c-a6e2-7b4d1c9e3f58";
  classic.changeuuid = "9a3e7c2b-1f4d-4b8e-b5a9-6c2e8f1d7a34";
  classic.name = "Classic Velumo Demo Radio";
  classic.url = base + "/tune.wav";
  classic.url_resolved = base + "/tune.wav";
  classic.votes = 1;
  classic.clickcount = 3;
  return {live, gone, classic};
}

StationDirectory::StationDirectory(std::vector<Station> stations)
    : stations_(std::move(stations)) {}

void StationDirectory::set_stations(std::vector<Station> stations) {
  stations_ = std::move(stations);
}

ServiceAnswer StationDirectory::answer(std::string_view path, const Query& query,
                                       std::string_view client, long day) {
  if (path == kSearch) return search(query);
  if (path == kServers)
    return {200, dump(Json::array({{{"ip", "127.0.0.1"}, {"name", "localhost"}}}))};
  if (path.starts_with(kByUuid)) {
    // An unknown uuid gives an empty array with status 200, not a 404.
    Json out = Json::array();
    if (const Station* station = find(path.substr(kByUuid.size())))
      out.push_back(station_json(*station, clickcount(*station)));
    return {200, dump(out)};
  }
  if (path.starts_with(kClick)) return click(std::string(path.substr(kClick.size())), client, day);
  return {404, dump(Json{{"ok", "false"}, {"message", "not found"}})};
}

int StationDirectory::clicks(std::string_view uuid) const {
  auto found = clicks_.find(uuid);
  return found == clicks_.end() ? 0 : found->second;
}

ServiceAnswer StationDirectory::search(const Query& query) const {
  std::vector<const Station*> found;
  for (const Station& station : stations_) {
    if (wanted(station, query)) found.push_back(&station);
  }
  // The orders by a number; any other order is by name.
  const std::string* order = value(query, "order");
  // Depends on `order` alone for having a number, so in one sort either all stations have one or
  // none has, and the comparison stays consistent. By clickcount, before any click, 3, 42 and 97
  // give classic, live, gone.
  auto key = [&](const Station* station) -> std::optional<long> {
    if (!order) return std::nullopt;
    if (*order == "clickcount") return clickcount(*station);
    if (*order == "votes") return station->votes;
    if (*order == "bitrate") return station->bitrate;
    return std::nullopt;
  };
  const bool reverse = flag(query, "reverse");
  std::stable_sort(found.begin(), found.end(), [&](const Station* a, const Station* b) {
    const std::optional<long> ka = key(a), kb = key(b);
    const bool less = ka ? *ka < *kb : a->name < b->name;
    const bool more = ka ? *kb < *ka : b->name < a->name;
    // Comparing the other way round, instead of reversing the sorted list, leaves equal stations
    // in the table's order both ways.
    return reverse ? more : less;
  });
  // Negative numbers become 0 before the cast, which would make them huge. Offset 1 with limit 1
  // gives the second station alone; an offset past the end gives an empty array.
  const auto offset = static_cast<std::size_t>(std::max(0L, number(query, "offset", 0)));
  const auto limit = static_cast<std::size_t>(std::max(0L, number(query, "limit", 100000)));
  Json out = Json::array();
  for (std::size_t i = offset; i < found.size() && i < offset + limit; ++i)
    out.push_back(station_json(*found[i], clickcount(*found[i])));
  return {200, dump(out)};
}

ServiceAnswer StationDirectory::click(const std::string& uuid, std::string_view client, long day) {
  const Station* station = find(uuid);
  if (!station) {
    return {200, dump(Json{{"ok", "false"},
                           {"message", "did not find station with matching uuid"},
                           {"stationuuid", ""},
                           {"name", ""},
                           {"url", ""}})};
  }
  // The insertion succeeds only for a new combination: live's 42 becomes 43 at a client's first
  // click, stays there if it clicks again that day, and becomes 44 with its click the next day.
  if (clicked_.emplace(std::string(client), uuid, day).second) ++clicks_[uuid];
  return {200, dump(Json{{"ok", "true"},
                         {"message", "retrieved station url"},
                         {"stationuuid", station->stationuuid},
                         {"name", station->name},
                         {"url", station->url_resolved}})};
}

const Station* StationDirectory::find(std::string_view uuid) const {
  for (const Station& station : stations_) {
    if (station.stationuuid == uuid) return &station;
  }
  return nullptr;
}

int StationDirectory::clickcount(const Station& station) const {
  return station.clickcount + clicks(station.stationuuid);
}

// Entries are numbered from 1, and a Length of -1 marks a stream of unknown length. An empty list
// still gives the header and the version line.
std::string pls_playlist(const std::vector<PlaylistEntry>& entries) {
  std::string out = "[playlist]\nNumberOfEntries=" + std::to_string(entries.size()) + "\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    out += "File" + n + "=" + entries[i].url + "\nTitle" + n + "=" + entries[i].title + "\nLength" +
           n + "=-1\n";
  }
  return out + "Version=2\n";
}

// Each #EXTINF line describes the URL on the line after it, so the two must stay together in this
// order.
std::string m3u_playlist(const std::vector<PlaylistEntry>& entries) {
  std::string out = "#EXTM3U\n";
  for (const PlaylistEntry& entry : entries)
    out += "#EXTINF:-1," + entry.title + "\n" + entry.url + "\n";
  return out;
}

}  // namespace velumo::demo

#include "radio/directory.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/rules/translate.h"
#include "radio/text_tools.h"
#include "settings/address_check.h"

namespace velumo {
namespace {

using Json = nlohmann::json;
using namespace radio_text;

/// The JSON in `body`, or a discarded value when it is none.
Json parse(TextView body) { return Json::parse(body.begin(), body.end(), nullptr, false); }

/// The string at `key` of `object`; "" when it is missing or no string.
Text text_at(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get_ref<const Json::string_t&>() : Text();
}

/// The whole number at `key` of `object`, given as a number or as a string
/// of digits, within 0 to INT_MAX; 0 when it is missing or no number.
int number_at(const Json& object, const char* key) {
  constexpr double kMax = std::numeric_limits<int>::max();
  const auto it = object.find(key);
  if (it == object.end()) return 0;
  double value = 0;
  if (it->is_number()) {
    value = it->get<double>();
  } else if (it->is_string()) {
    const TextView digits = trimmed(it->get_ref<const Json::string_t&>());
    if (digits.empty() || digits.size() > 10) return 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return 0;
      value = value * 10 + (c - '0');
    }
  }
  return std::isfinite(value) && value > 0 ? static_cast<int>(std::min(value, kMax)) : 0;
}

/// Whether the flag at `key` of `object` is set: true, a number but 0, "1" or
/// "true".
bool flag_at(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (!it->is_string()) return false;
  const TextView text = trimmed(it->get_ref<const Json::string_t&>());
  return text == "1" || equal_nocase(text, "true");
}

DirectoryStation read_station(const Json& object) {
  DirectoryStation station{
      text_at(object, "stationuuid"),  text_at(object, "name"),      text_at(object, "url"),
      text_at(object, "url_resolved"), text_at(object, "country"),   text_at(object, "countrycode"),
      text_at(object, "codec"),        number_at(object, "bitrate"), flag_at(object, "hls")};
  if (!page_problem(station.url_resolved).empty()) station.url_resolved = station.url;
  return station;
}

bool is_uuid(TextView uuid) {
  return !uuid.empty() && std::ranges::all_of(uuid, [](char c) {
    return (c >= '0' && c <= '9') || (lower(c) >= 'a' && lower(c) <= 'f') || c == '-';
  });
}

/// `text` with every byte but the unreserved ones (letters, digits, "-._~")
/// as %XX.
Text percent_encoded(TextView text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  Text out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((lower(c) >= 'a' && lower(c) <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += c;
    } else {
      out.append({'%', kHex[byte >> 4], kHex[byte & 0xf]});
    }
  }
  return out;
}

/// `base` without the slashes at its end.
TextView without_slash(TextView base) {
  while (base.ends_with('/')) base.remove_suffix(1);
  return base;
}

}  // namespace

DirectorySearch read_station_search(TextView body) try {
  const Json json = parse(body);
  // TRANSLATORS: what is wrong with the station directory's answer.
  if (json.is_discarded()) return {{}, tr("is not JSON")};
  if (!json.is_array()) return {{}, tr("is not a list of stations")};
  DirectorySearch search;
  for (const Json& item : json) {
    if (!item.is_object()) continue;
    DirectoryStation station = read_station(item);
    if (page_problem(station.url_resolved).empty()) {
      search.stations.push_back(std::move(station));
    }
  }
  return search;
} catch (const std::exception&) {
  return {{}, tr("could not be read")};
}

std::vector<Text> read_server_list(TextView body) try {
  const Json json = parse(body);
  std::vector<Text> names;
  if (!json.is_array()) return names;
  for (const Json& item : json) {
    if (!item.is_object()) continue;
    Text name = text_at(item, "name");
    std::ranges::transform(name, name.begin(), lower);
    if (host_check::is_name(name) && std::ranges::find(names, name) == names.end()) {
      names.push_back(std::move(name));
    }
  }
  return names;
} catch (const std::exception&) {
  return {};
}

Text station_search_url(TextView base, TextView name) {
  return Text(without_slash(base)) + "/json/stations/search?name=" + percent_encoded(name) +
         "&hidebroken=true&order=clickcount&reverse=true&limit=10";
}

Text click_url(TextView base, TextView uuid) {
  if (!is_uuid(uuid)) return "";
  return Text(without_slash(base)) + "/json/url/" + Text(uuid);
}

Text describe(const DirectoryStation& station) {
  const Text where = one_line(station.country.empty() ? station.countrycode : station.country);
  const Text bitrate = station.bitrate > 0 ? std::to_string(station.bitrate) + " kbit/s" : "";
  Text details;
  for (const Text& part : {where, one_line(station.codec), bitrate}) {
    if (part.empty()) continue;
    if (!details.empty()) details += ", ";
    details += part;
  }
  Text line = one_line(station.name.empty() ? station.url_resolved : station.name);
  if (details.empty()) return line;
  // TRANSLATORS: a station's name, then where it is, its format and bit rate,
  // as in "Groove Salad (United States, MP3, 128 kbit/s)".
  return line.empty() ? details : fill(tr("{0} ({1})"), {line, details});
}

std::vector<Text> shuffled_servers(std::vector<Text> names, std::uint32_t seed) {
  std::vector<Text> servers;
  for (const Text& name : names) {
    if (host_check::is_name(name)) servers.push_back("https://" + name);
  }
  // Fisher-Yates on the standard engine's exactly specified numbers, not
  // std::shuffle, whose draws differ between standard libraries.
  std::mt19937 random(seed);
  for (std::size_t i = servers.size(); i > 1; --i) std::swap(servers[i - 1], servers[random() % i]);
  return servers;
}

}  // namespace velumo

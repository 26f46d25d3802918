#include "radio/station_service.h"

#include <algorithm>
#include <utility>

#include "platform/error.h"
#include "platform/rules/report.h"
#include "radio/radio_page.h"
#include "radio/radio_watch.h"
#include "radio/text_tools.h"

namespace velumo {
namespace {

/// `seconds` as the lines say it: "10 s", "5 min".
std::string wait_words(std::chrono::seconds wait) {
  if (wait.count() % 60 == 0) return std::to_string(wait.count() / 60) + " min";
  return std::to_string(wait.count()) + " s";
}

/// What went wrong with an answer, or "" when it came whole and good.
Text answer_problem(const HttpAnswer& answer) {
  if (!answer.status) return answer.failure.empty() ? Text("no answer") : answer.failure;
  if (*answer.status < 200 || *answer.status > 299) {
    return "the server answered HTTP " + std::to_string(*answer.status);
  }
  return answer.failure;
}

}  // namespace

StationService::StationService(Ports ports, StationSetting station, TextView page, Text directory,
                               std::uint32_t seed, Say say)
    : ports_(ports),
      station_(std::move(station)),
      page_(page),
      directory_(std::move(directory)),
      seed_(seed),
      say_(std::move(say)) {}

StationService::~StationService() {
  if (retry_) ports_.host.stop_timer(*retry_);
  if (look_) ports_.host.stop_timer(*look_);
}

void StationService::start() {
  ports_.player.serve(page_, radio_page("Velumo", {}));
  find();
}

void StationService::find() {
  if (station_.kind == StationSetting::Kind::name) {
    if (directory_.empty()) {
      find_servers();
    } else {
      servers_ = {directory_};
      search(0);
    }
  } else if (looks_like_playlist("", station_.value)) {
    fetch_playlist(station_.value, "");
  } else {
    play(station_.value, {{station_.value, ""}});
  }
}

void StationService::fetch_playlist(const Text& address, const Text& name) {
  try {
    request_ = ports_.http.get(address, [this, address, name](HttpAnswer answer) {
      playlist_fetched(address, name, answer);
    });
  } catch (const Error& error) {
    // An address no request can be made for stays so: said, and not tried again.
    say("fetching the playlist " + address + ": " + error.reason());
  }
}

void StationService::playlist_fetched(const Text& address, const Text& name,
                                      const HttpAnswer& answer) {
  const Text what = "fetching the playlist " + address;
  if (const Text problem = answer_problem(answer); !problem.empty()) return failed(what, problem);
  PlaylistRead read = read_playlist(answer.body, answer.content_type, address);
  if (read.kind == PlaylistKind::hls_stream)
    return play(name.empty() ? address : name, {{address, ""}});
  if (read.entries.empty()) {
    return failed("reading the playlist " + address,
                  read.problem.empty() ? Text("it names no stream") : read.problem);
  }
  Text title = name;
  if (title.empty()) title = read.entries.front().title;
  if (title.empty()) title = address;
  play(title, std::move(read.entries));
}

void StationService::find_servers() {
  addresses_.clear();
  servers_.clear();
  lookup_ = ports_.resolver.addresses(kDirectoryName, [this](std::vector<Text> found, Text why) {
    if (found.empty()) {
      return failed("finding the station directory " + Text(kDirectoryName), why);
    }
    addresses_ = std::move(found);
    server_named(0, {});
  });
}

void StationService::server_named(std::size_t index, std::vector<Text> names) {
  if (index == addresses_.size()) {
    servers_ = shuffled_servers(std::move(names), seed_);
    if (servers_.empty()) {
      return failed("finding the station directory " + Text(kDirectoryName),
                    "none of its addresses has a name");
    }
    return search(0);
  }
  lookup_ = ports_.resolver.names(addresses_[index],
                                  [this, index, names](std::vector<Text> found, Text) mutable {
                                    for (Text& name : found) {
                                      if (!name.empty() && name.back() == '.') name.pop_back();
                                      if (std::ranges::find(names, name) == names.end())
                                        names.push_back(std::move(name));
                                    }
                                    server_named(index + 1, std::move(names));
                                  });
}

void StationService::search(std::size_t server) {
  if (server == servers_.size()) {
    return failed("looking up the station " + named() + " in the station directory",
                  server_failure_);
  }
  const Text url = station_search_url(servers_[server], station_.value);
  request_ = ports_.http.get(url, [this, server](HttpAnswer answer) { searched(server, answer); });
}

void StationService::searched(std::size_t server, const HttpAnswer& answer) {
  Text problem = answer_problem(answer);
  DirectorySearch read;
  if (problem.empty()) {
    read = read_station_search(answer.body);
    if (!read.problem.empty()) problem = "its answer " + read.problem;
  }
  if (!problem.empty()) {
    server_failure_ = servers_[server] + ": " + problem;
    return search(server + 1);
  }
  if (read.stations.empty()) {
    say("looking up the station " + named() +
        " in the station directory: it knows no such station; the radio stays silent");
    return;
  }
  found(servers_[server], read.stations.front());
}

void StationService::found(const Text& server, const DirectoryStation& station) {
  if (!said_found_) {
    say("looking up the station " + named() + " in the station directory: found " +
        describe(station));
    said_found_ = true;
  }
  if (const Text click = click_url(server, station.uuid); !click.empty()) {
    click_ = ports_.http.get(click, [](HttpAnswer) {});
  }
  const Text name = station.name.empty() ? station_.value : station.name;
  if (!station.hls && looks_like_playlist("", station.url_resolved)) {
    return fetch_playlist(station.url_resolved, name);
  }
  play(name, {{station.url_resolved, ""}});
}

void StationService::play(const Text& name, std::vector<StationEntry> streams) {
  retries_ = 0;
  last_said_.clear();
  ports_.player.serve(page_, radio_page(name, streams));
  playing_ = radio_text::one_line(name);
  streams_ = std::move(streams);
  said_gone_.assign(streams_.size(), false);
  marked_ = 0;
  ports_.player.navigate(page_);
  if (!look_) look_ = ports_.host.add_timer(RadioWatch::kLookEvery, [this] { look(); });
}

void StationService::look() {
  std::optional<std::size_t> marked;
  try {
    // The same reading as the scene update's: the root element's markup.
    const std::size_t count = ports_.player.element_count();
    if (const auto root = ports_.player.find_element("HTML", count))
      marked = marked_stream(ports_.player.inner_html(*root));
  } catch (const Error&) {
    return;  // no page to read now (it loads, or its process ended): the next look tells
  }
  if (!marked) return;
  // A mark that went back is a new load of the page: its streams are tried afresh.
  if (*marked < marked_) said_gone_.assign(streams_.size(), false);
  marked_ = *marked;
  for (std::size_t i = 0; i < std::min(marked_, streams_.size()); ++i) {
    if (said_gone_[i]) continue;
    said_gone_[i] = true;
    say("playing the station \"" + playing_ + "\": its stream " +
        radio_text::one_line(streams_[i].address) + " does not play; " +
        (i + 1 < streams_.size() ? "trying the next" : "it has no other to try"));
  }
}

void StationService::failed(const Text& what, const Text& why) {
  const auto wait = RadioWatch::wait_after(retries_++);
  const Text line = what + ": " + why;
  if (line != last_said_) {
    say(line + "; trying again in " + wait_words(wait));
    last_said_ = line;
  }
  if (retry_) ports_.host.stop_timer(*retry_);
  retry_ = ports_.host.add_timer(wait, [this] {
    ports_.host.stop_timer(*std::exchange(retry_, std::nullopt));
    find();
  });
}

void StationService::say(const std::string& line) const {
  if (say_) {
    say_("velumo: " + line);
  } else {
    report(line);
  }
}

Text StationService::named() const {
  // Appended piece by piece: GCC 12's -O3 warns falsely (-Wrestrict) on
  // "..." + Text + "...".
  Text named = "\"";
  named += radio_text::one_line(station_.value);
  named += '"';
  return named;
}

}  // namespace velumo

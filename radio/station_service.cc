#include "radio/station_service.h"

#include <algorithm>
#include <utility>

#include "platform/error.h"
#include "platform/rules/report.h"
#include "platform/rules/translate.h"
#include "radio/radio_page.h"
#include "radio/radio_watch.h"
#include "radio/text_tools.h"

namespace velumo {
namespace {

/// `seconds` as the lines say it: "10 s", "5 min".
std::string wait_words(std::chrono::seconds wait) {
  // TRANSLATORS: a span of time in minutes, as in "5 min".
  if (wait.count() % 60 == 0) return fill(tr("{0} min"), {std::to_string(wait.count() / 60)});
  // TRANSLATORS: a span of time in seconds, as in "10 s".
  return fill(tr("{0} s"), {std::to_string(wait.count())});
}

/// What went wrong with an answer, or "" when it came whole and good.
Text answer_problem(const HttpAnswer& answer) {
  if (!answer.status) return answer.failure.empty() ? tr("no answer") : answer.failure;
  if (*answer.status < 200 || *answer.status > 299) {
    // TRANSLATORS: {0} is an HTTP status, as in "404".
    return fill(tr("the server answered HTTP {0}"), {std::to_string(*answer.status)});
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
    // TRANSLATORS: {0} is the playlist's address, {1} why no request could be made.
    say(fill(tr("fetching the playlist {0}: {1}"), {address, error.reason()}));
  }
}

void StationService::playlist_fetched(const Text& address, const Text& name,
                                      const HttpAnswer& answer) {
  const Text what = fill(tr("fetching the playlist {0}"), {address});
  if (const Text problem = answer_problem(answer); !problem.empty()) return failed(what, problem);
  PlaylistRead read = read_playlist(answer.body, answer.content_type, address);
  if (read.kind == PlaylistKind::hls_stream)
    return play(name.empty() ? address : name, {{address, ""}});
  if (read.entries.empty()) {
    // TRANSLATORS: {0} is the playlist's address.
    return failed(fill(tr("reading the playlist {0}"), {address}),
                  read.problem.empty() ? tr("it names no stream") : read.problem);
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
      // TRANSLATORS: {0} is the directory's DNS name.
      return failed(fill(tr("finding the station directory {0}"), {kDirectoryName}), why);
    }
    addresses_ = std::move(found);
    server_named(0, {});
  });
}

void StationService::server_named(std::size_t index, std::vector<Text> names) {
  if (index == addresses_.size()) {
    servers_ = shuffled_servers(std::move(names), seed_);
    if (servers_.empty()) {
      return failed(fill(tr("finding the station directory {0}"), {kDirectoryName}),
                    tr("none of its addresses has a name"));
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
    // TRANSLATORS: {0} is the station's name as the settings give it.
    return failed(fill(tr("looking up the station \"{0}\" in the station directory"), {named()}),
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
    // TRANSLATORS: {0} is what is wrong with the directory's answer, as in "is not JSON".
    if (!read.problem.empty()) problem = fill(tr("its answer {0}"), {read.problem});
  }
  if (!problem.empty()) {
    // TRANSLATORS: {0} is a directory server's address, {1} what went wrong with it.
    server_failure_ = fill(tr("{0}: {1}"), {servers_[server], problem});
    return search(server + 1);
  }
  if (read.stations.empty()) {
    // TRANSLATORS: {0} is the station's name as the settings give it.
    say(fill(tr("looking up the station \"{0}\" in the station directory: it knows no such "
                "station; the radio stays silent"),
             {named()}));
    return;
  }
  found(servers_[server], read.stations.front());
}

void StationService::found(const Text& server, const DirectoryStation& station) {
  if (!said_found_) {
    // TRANSLATORS: {0} is the station's name as the settings give it, {1} the
    // station found, as in "Groove Salad (United States, MP3, 128 kbit/s)".
    say(fill(tr("looking up the station \"{0}\" in the station directory: found {1}"),
             {named(), describe(station)}));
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
    const Text stream = radio_text::one_line(streams_[i].address);
    // TRANSLATORS: {0} is the station's name, {1} the address of one of its streams.
    say(fill(i + 1 < streams_.size()
                 ? tr("playing the station \"{0}\": its stream {1} does not play; trying the next")
                 : tr("playing the station \"{0}\": its stream {1} does not play; it has no other "
                      "to try"),
             {playing_, stream}));
  }
}

void StationService::failed(const Text& what, const Text& why) {
  const auto wait = RadioWatch::wait_after(retries_++);
  const Text line = what + ": " + why;
  if (line != last_said_) {
    // TRANSLATORS: {0} is what failed, as in "reading the playlist ADDRESS", {1}
    // why, {2} a span of time, as in "10 s".
    say(fill(tr("{0}: {1}; trying again in {2}"), {what, why, wait_words(wait)}));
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

Text StationService::named() const { return radio_text::one_line(station_.value); }

}  // namespace velumo

// The station service: makes the page that plays the station the settings
// name, from a stream's address, a playlist's or a name in the station
// directory, and hands it to the radio view.
//
// It handles:
// - a stream's address: played as it is;
// - a playlist's address (by its address, .pls, .m3u, .m3u8): fetched and
//   read; its streams are played in order, each next one when one fails
//   (the page does that); an HLS playlist is played as a stream;
// - a name: the directory's servers are found (every address of the
//   directory's DNS name, then each address's name, shuffled) unless one
//   server is given; the name is searched for on each in turn until one
//   answers; the station most clicked is played, said once, and its click
//   counted;
// - a stream that does not play: while the page plays, its markup is read
//   every RadioWatch::kLookEvery, and each stream that the page has gone
//   past (its `data-stream` mark) is said once for each load of the page;
// - failures: a playlist that cannot be fetched or holds no stream, and a
//   directory that cannot be reached, are said (once for each new reason)
//   and tried again after 10 s, 20 s, 40 s, ... and then every 5 minutes; a
//   name the directory does not know is said once, and the radio stays
//   silent.
// It does not handle: whether the radio plays once the page is loaded, nor
// bringing it back after an outage (the radio watch does, by loading the
// page again), nor a playlist that names another playlist.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/resolver.h"
#include "platform/text.h"
#include "platform/web_view.h"
#include "platform/widget_host.h"
#include "radio/directory.h"
#include "radio/playlist.h"
#include "settings/station_setting.h"

namespace velumo {

class StationService {
 public:
  /// Receives each line the service says, without its line end.
  using Say = std::function<void(const std::string&)>;

  /// The DNS name whose addresses are the directory's servers.
  static constexpr TextView kDirectoryName = "all.api.radio-browser.info";

  /// What the service speaks to.
  struct Ports {
    WidgetHost& host;    ///< for the timers of the retries
    Http& http;          ///< playlists, searches and clicks
    Resolver& resolver;  ///< the directory's servers
    WebView& player;     ///< the radio view
  };

  /// Plays `station` through Velumo's own page at `page` (velumo://NAME/) in
  /// `ports.player`. A name is looked up on `directory` (a server's base
  /// address) when it is not "", else on the servers found in the DNS,
  /// shuffled by `seed`. What it says goes to `say`, or by default where
  /// failures are told (report()).
  StationService(Ports ports, StationSetting station, TextView page, Text directory = {},
                 std::uint32_t seed = 0, Say say = {});
  ~StationService();
  StationService(const StationService&) = delete;
  StationService& operator=(const StationService&) = delete;

  /// Serves a silent page at `page` at once (for the view to load) and
  /// starts finding the station's streams; the page plays them once found.
  void start();

 private:
  void find();
  void fetch_playlist(const Text& address, const Text& name);
  void playlist_fetched(const Text& address, const Text& name, const HttpAnswer& answer);
  void find_servers();
  void server_named(std::size_t index, std::vector<Text> names);
  void search(std::size_t server);
  void searched(std::size_t server, const HttpAnswer& answer);
  void found(const Text& server, const DirectoryStation& station);
  void play(const Text& name, std::vector<StationEntry> streams);
  void look();
  void failed(const Text& what, const Text& why);
  void say(const std::string& line) const;
  Text named() const;  // the station's name, on one line

  Ports ports_;
  StationSetting station_;
  Text page_;
  Text directory_;
  std::uint32_t seed_;
  Say say_;
  int retries_ = 0;          // retries since the last success
  Text last_said_;           // the failure last said, so that a repeat stays unsaid
  bool said_found_ = false;  // the station found in the directory was said
  std::optional<TimerId> retry_;
  std::vector<Text> servers_;    // the directory servers, in the order tried
  std::vector<Text> addresses_;  // the directory name's addresses
  Text server_failure_;          // why the last server failed
  std::unique_ptr<Lookup> lookup_;
  std::unique_ptr<HttpRequest> request_;
  std::unique_ptr<HttpRequest> click_;

  std::optional<TimerId> look_;        // reads the page while it plays
  Text playing_;                       // the station's name, as the page has it
  std::vector<StationEntry> streams_;  // the page's streams
  std::vector<bool> said_gone_;        // the streams said not to play in this load
  std::size_t marked_ = 0;             // the stream the page was last seen on
};

}  // namespace velumo

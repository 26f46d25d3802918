// The station service against fakes of its ports: the window host with a
// fake clock, an HTTP port and a resolver that the test answers by hand, and
// a web view that keeps what was served.
#include "radio/station_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "platform/error.h"
#include "radio/radio_watch.h"
#include "tests/fakes/fake_widget_host.h"

namespace velumo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using namespace std::chrono_literals;
using testing::FakeWebView;
using testing::FakeWidgetHost;

// One request or look-up the test has yet to answer; letting go of it on
// the service's side drops the answer, as the ports promise.
template <typename Answer>
struct Asked : std::enable_shared_from_this<Asked<Answer>> {
  // The question in words: the URL for a request, "addresses host" or "names address" for a
  // look-up.
  Text what;
  // Emptied when the answer is given, which is how an answered record is told from a waiting one.
  std::function<void(Answer)> done;
  // Set by the destructor of the handle that the service holds. The record itself stays with the
  // fake, so a test can read this after the service is gone.
  bool cancelled = false;
};

// Nothing is answered inside get(): the request is recorded, and the callback runs when the test
// calls answer(). That lets a test look at the service between question and answer.
class FakeHttp : public Http {
 public:
  struct Request : HttpRequest {
    explicit Request(std::shared_ptr<Asked<HttpAnswer>> asked) : asked(std::move(asked)) {}
    // Runs as well when the service drops the handle of a request already answered, so this flag
    // alone does not mean that no answer came.
    ~Request() override { asked->cancelled = true; }
    std::shared_ptr<Asked<HttpAnswer>> asked;
  };
  // The time limit is ignored; a test plays a time-out by answering with a failure.
  std::unique_ptr<HttpRequest> get(TextView url, Done done, std::chrono::milliseconds) override {
    // Thrown before anything is recorded, so urls() does not show the address.
    if (url == cannot_start) throw Error("fetching " + Text(url), "it names no host");
    // Held by shared_ptr, because the service's handle and this list both need the record and
    // either may go first.
    asked.push_back(std::make_shared<Asked<HttpAnswer>>());
    asked.back()->what = Text(url);
    asked.back()->done = std::move(done);
    return std::make_unique<Request>(asked.back());
  }
  /// The addresses asked for, in order.
  std::vector<Text> urls() const {
    std::vector<Text> out;
    for (const auto& one : asked) out.push_back(one->what);
    return out;
  }
  /// Answers the oldest request still waiting for one.
  void answer(HttpAnswer answer) {
    for (auto& one : asked) {
      if (one->done && !one->cancelled) {
        // The callback may call get(), which appends to asked and can leave `one` and the loop's
        // iterators dangling. So done is emptied before the call, and the method returns right
        // after it without touching them.
        std::exchange(one->done, nullptr)(std::move(answer));
        return;
      }
    }
    // An answer nobody waits for fails the test, so a missing request cannot go unnoticed.
    ADD_FAILURE() << "no request waits for an answer";
  }
  // Never shortened: its size is the number of requests started so far, answered and cancelled
  // ones included.
  std::vector<std::shared_ptr<Asked<HttpAnswer>>> asked;
  /// The address that get() cannot even start a request for.
  Text cannot_start;
};

// The fields are status, body, content type and failure text, in that order.
HttpAnswer ok(Text body, Text type = "") { return {200, std::move(body), std::move(type), ""}; }
// No status at all means that no server answered, unlike a 404, which has a status and an empty
// failure text.
HttpAnswer refused() { return {std::nullopt, "", "", "Could not connect: Connection refused"}; }

// Both kinds of question share one list, so answers go out in the order of asking, whichever kind
// comes next.
class FakeResolver : public Resolver {
 public:
  using Answer = std::pair<std::vector<Text>, Text>;
  struct Pending : Lookup {
    explicit Pending(std::shared_ptr<Asked<Answer>> asked) : asked(std::move(asked)) {}
    ~Pending() override { asked->cancelled = true; }
    std::shared_ptr<Asked<Answer>> asked;
  };
  std::unique_ptr<Lookup> addresses(TextView host, Found found) override {
    return ask("addresses " + Text(host), std::move(found));
  }
  std::unique_ptr<Lookup> names(TextView address, Found found) override {
    return ask("names " + Text(address), std::move(found));
  }
  // A failed look-up is an empty list with a failure text.
  void answer(std::vector<Text> answers, Text failure = "") {
    for (auto& one : asked) {
      if (one->done && !one->cancelled) {
        // Emptied first and followed by a return, as in FakeHttp, since the callback may ask the
        // next question and make asked grow.
        std::exchange(one->done, nullptr)({std::move(answers), std::move(failure)});
        return;
      }
    }
    ADD_FAILURE() << "no look-up waits for an answer";
  }
  std::vector<Text> questions() const {
    std::vector<Text> out;
    for (const auto& one : asked) out.push_back(one->what);
    return out;
  }
  std::vector<std::shared_ptr<Asked<Answer>>> asked;

 private:
  std::unique_ptr<Lookup> ask(Text what, Found found) {
    asked.push_back(std::make_shared<Asked<Answer>>());
    asked.back()->what = std::move(what);
    // The record's callback takes one value and Found takes two, so the pair is taken apart here.
    asked.back()->done = [found](Answer a) { found(std::move(a.first), std::move(a.second)); };
    return std::make_unique<Pending>(asked.back());
  }
};

const Text kPage = "velumo://radio/";

// Wires a real StationService to the fakes. A test calls start(), answers by hand, moves the clock
// with host.advance() and then reads page(), said and the player's navigations.
class StationServiceTest : public ::testing::Test {
 protected:
  void start(StationSetting station, Text directory = "") {
    // The 7 is the seed for the order of the directory's servers; the DNS test passes the same
    // number to shuffled_servers to learn that order.
    service.emplace(StationService::Ports{host, http, resolver, player}, std::move(station), kPage,
                    std::move(directory), 7,
                    [this](const std::string& line) { said.push_back(line); });
    service->start();
  }
  static StationSetting address(Text value) {
    return {StationSetting::Kind::address, std::move(value)};
  }
  static StationSetting name(Text value) { return {StationSetting::Kind::name, std::move(value)}; }
  // What the radio page served now holds.
  std::string page() const { return player.served().at(kPage); }

  // Makes the page that plays read as the engine shows it once it is on
  // stream `index`.
  void page_on_stream(int index) {
    // Starts from the served page, whose mark stays at 0, and not from what the player last
    // showed. So calls do not build on one another, and page_on_stream(3) works after
    // page_on_stream(1).
    std::string markup = page();
    const std::string mark = "data-stream=\"0\"";
    // The mark has to be there: with find() giving npos, replace() throws std::out_of_range.
    markup.replace(markup.find(mark), mark.size(), "data-stream=\"" + std::to_string(index) + "\"");
    player.document = {{{"HTML", markup}}};
  }

  FakeWidgetHost host;
  FakeHttp http;
  FakeResolver resolver;
  std::vector<std::string> player_calls;
  // Keeps a pointer to player_calls, which is therefore declared before it.
  FakeWebView player{"player", &player_calls};
  std::vector<std::string> said;
  // Declared last so that it is destroyed first, while the fakes it refers to and the list its
  // callback writes to still exist.
  std::optional<StationService> service;
};

TEST_F(StationServiceTest, AStreamAddressPlaysAsItIsWithNoRequestOfOurOwn) {
  start(address("http://ice.example.com:8000/groove-128-mp3"));
  EXPECT_THAT(http.urls(), IsEmpty());
  EXPECT_THAT(player.navigations(), ElementsAre(kPage));
  EXPECT_THAT(page(), HasSubstr("<source src=\"http://ice.example.com:8000/groove-128-mp3\">"));
  EXPECT_THAT(said, IsEmpty());
}

// The body lists File2 before File1, so the order checked here is that of the numbers, and the
// page's title is that of entry 1. The angle brackets in it show that titles are escaped for HTML.
TEST_F(StationServiceTest, APlaylistIsFetchedAndItsStreamsPlayInItsOrderUnderItsFirstTitle) {
  start(address("https://somafm.example/groovesalad.pls"));
  // Until the playlist comes, the page is served and silent.
  EXPECT_THAT(page(), Not(HasSubstr("<source")));
  // The player is sent to the page only once there is a stream to play.
  EXPECT_THAT(player.navigations(), IsEmpty());
  ASSERT_THAT(http.urls(), ElementsAre("https://somafm.example/groovesalad.pls"));
  http.answer(
      ok("[playlist]\nNumberOfEntries=2\nFile2=https://ice2.example/g\nTitle2=Two\n"
         "File1=https://ice1.example/g\nTitle1=Groove <Salad>\nVersion=2\n",
         "audio/x-scpls"));
  EXPECT_THAT(player.navigations(), ElementsAre(kPage));
  const std::string served = page();
  EXPECT_THAT(served, HasSubstr("<title>Groove &lt;Salad&gt;</title>"));
  EXPECT_LT(served.find("https://ice1.example/g"), served.find("https://ice2.example/g"));
  EXPECT_THAT(said, IsEmpty());
}

// The source is the playlist's own address, not the segment named in the body.
TEST_F(StationServiceTest, AnHlsPlaylistIsPlayedAsAStream) {
  start(address("https://hls.example/live/index.m3u8"));
  http.answer(ok("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nseg1.aac\n",
                 "application/vnd.apple.mpegurl"));
  EXPECT_THAT(page(), HasSubstr("<source src=\"https://hls.example/live/index.m3u8\">"));
}

struct BadPlaylist {
  const char* name;
  HttpAnswer answer;
  // For the two "reading" rows this stops before the reason, which read_playlist words.
  const char* line;  // what is said, after "velumo: "
};

// The rows cover no connection, an HTTP error, a body that is no playlist and a playlist with
// nothing in it. They must all lead to the same back-off.
TEST_F(StationServiceTest, APlaylistThatFailsIsNamedOnceAndTriedAgainWithBackOffUntilItPlays) {
  const BadPlaylist cases[] = {
      {"refused", refused(),
       "fetching the playlist http://r.example/a.m3u: Could not connect: Connection refused"},
      {"not found",
       {404, "gone", "text/html", ""},
       "fetching the playlist http://r.example/a.m3u: the server answered HTTP 404"},
      {"a web page", ok("<html><body>Listen!</body></html>", "text/html"),
       "reading the playlist http://r.example/a.m3u: "},
      {"no stream in it", ok("#EXTM3U\n# nothing here\n", "audio/x-mpegurl"),
       "reading the playlist http://r.example/a.m3u: "},
  };
  for (const BadPlaylist& c : cases) {
    SCOPED_TRACE(c.name);
    // New fakes for each row, so that clock and request counts start from zero. They come before
    // the service so that they outlive it.
    FakeWidgetHost fresh_host;
    FakeHttp fresh_http;
    FakeWebView view{"player", nullptr};
    std::vector<std::string> lines;
    StationService station({fresh_host, fresh_http, resolver, view},
                           address("http://r.example/a.m3u"), kPage, "", 0,
                           [&](const std::string& line) { lines.push_back(line); });
    station.start();
    fresh_http.answer(c.answer);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr(std::string("velumo: ") + c.line));
    EXPECT_THAT(lines[0], HasSubstr("; trying again in 10 s"));
    // 10 s, then 20 s: the same reason is not said again.
    fresh_host.advance(9s);
    // At 9 s there is still just the first request; the second comes at 10 s.
    EXPECT_EQ(fresh_http.asked.size(), 1u);
    fresh_host.advance(1s);
    ASSERT_EQ(fresh_http.asked.size(), 2u);
    fresh_http.answer(c.answer);
    // The second wait is twice as long: the failure at 10 s is followed by a request at 30 s, and
    // at 29 s there is none yet.
    fresh_host.advance(19s);
    EXPECT_EQ(fresh_http.asked.size(), 2u);
    fresh_host.advance(1s);
    ASSERT_EQ(fresh_http.asked.size(), 3u);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_THAT(view.navigations(), IsEmpty());
    // It comes back: it plays, and no retry is left.
    fresh_http.answer(ok("http://r.example/live\n", "audio/x-mpegurl"));
    EXPECT_THAT(view.navigations(), ElementsAre(kPage));
    EXPECT_THAT(view.served().at(kPage), HasSubstr("http://r.example/live"));
    // Far longer than either wait so far, so a retry timer left running would show up as a fourth
    // request.
    fresh_host.advance(10min);
    EXPECT_EQ(fresh_http.asked.size(), 3u);
  }
}

// The first station has both a playlist in url and a stream in url_resolved, and the tests expect
// the resolved one. The second leaves out several fields, among them the country and the click
// count.
const char* const kSearchAnswer = R"([
  {"stationuuid":"960e57c5-0601-11e8-ae97-52543be04c81","name":"SomaFM Groove Salad",
   "url":"https://somafm.example/groovesalad.pls",
   "url_resolved":"https://ice1.somafm.example/groovesalad-128-mp3",
   "country":"The United States Of America","countrycode":"US","codec":"MP3","bitrate":128,
   "hls":0,"lastcheckok":1,"clickcount":900},
  {"stationuuid":"11111111-0601-11e8-ae97-52543be04c81","name":"Groove Salad Classic",
   "url_resolved":"https://ice1.somafm.example/gsclassic-128-mp3","codec":"MP3","bitrate":128}
])";

TEST_F(StationServiceTest,
       ANameIsSearchedOnTheGivenServerPlaysTheMostClickedSaysItAndCountsTheClick) {
  start(name("groove salad"), "http://127.0.0.1:9/");
  // The directory was given with a slash at its end, yet the path has just one; the space in the
  // name becomes %20. The server is asked to sort by clicks, highest first.
  ASSERT_THAT(http.urls(), ElementsAre("http://127.0.0.1:9/json/stations/search?name=groove%20salad"
                                       "&hidebroken=true&order=clickcount&reverse=true&limit=10"));
  // A directory given by the user needs no DNS look-up.
  EXPECT_THAT(resolver.questions(), IsEmpty());
  http.answer(ok(kSearchAnswer, "application/json"));
  EXPECT_THAT(said, ElementsAre("velumo: looking up the station \"groove salad\" in the station "
                                "directory: found SomaFM Groove Salad (The United States Of "
                                "America, MP3, 128 kbit/s)"));
  // Two requests in all: the search and the click. The stream's address does not look like a
  // playlist, so it is not fetched.
  EXPECT_THAT(http.urls(), ElementsAre(::testing::_,
                                       "http://127.0.0.1:9/json/url/"
                                       "960e57c5-0601-11e8-ae97-52543be04c81"));
  EXPECT_THAT(page(), HasSubstr("<title>SomaFM Groove Salad</title>"));
  EXPECT_THAT(page(),
              HasSubstr("<source src=\"https://ice1.somafm.example/groovesalad-128-mp3\">"));
  EXPECT_THAT(page(), Not(HasSubstr("gsclassic")));
  EXPECT_THAT(player.navigations(), ElementsAre(kPage));
}

TEST_F(StationServiceTest, AStationWhoseStreamIsAPlaylistIsReadThroughIt) {
  start(name("Jazz"), "http://d.example");
  http.answer(ok(
      R"([{"stationuuid":"ab-12","name":"Jazz & Co","url_resolved":"http://j.example/listen.pls"}])"));
  // The click was asked for before the playlist. As answer() serves the oldest first, the next
  // answer goes to the click and the one after it to the playlist.
  ASSERT_EQ(http.urls().back(), "http://j.example/listen.pls");
  http.answer(ok(R"({"ok":"true","message":"retrieved station url"})"));  // the click
  http.answer(ok("[playlist]\nFile1=http://j.example/stream\n", "audio/x-scpls"));
  // The directory's name titles the page; the playlist has no title of its own.
  EXPECT_THAT(page(), HasSubstr("<title>Jazz &amp; Co</title>"));
  EXPECT_THAT(page(), HasSubstr("http://j.example/stream"));
}

TEST_F(StationServiceTest, ANameTheDirectoryDoesNotKnowIsSaidOnceAndTheRadioStaysSilent) {
  start(name("No Such Station"), "http://d.example");
  http.answer(ok("[]", "application/json"));
  EXPECT_THAT(said, ElementsAre("velumo: looking up the station \"No Such Station\" in the "
                                "station directory: it knows no such station; the radio stays "
                                "silent"));
  // An empty list is a proper answer and not a failure, so no retry follows it, however long the
  // wait.
  host.advance(30min);
  EXPECT_EQ(http.asked.size(), 1u);
  EXPECT_THAT(player.navigations(), IsEmpty());
  EXPECT_THAT(page(), Not(HasSubstr("<source")));
}

TEST_F(StationServiceTest, TheServersAreFoundInTheDnsAndEachIsTriedInTurnThenAllAgainAfterBackOff) {
  start(name("Groove"));
  ASSERT_THAT(resolver.questions(), ElementsAre("addresses all.api.radio-browser.info"));
  resolver.answer({"192.0.2.1", "192.0.2.2", "192.0.2.3"});
  // The dot at the end of a DNS name is dropped: the expected servers are listed without it.
  resolver.answer({"de1.api.radio-browser.info."});
  // An address without a reverse name is passed over quietly, which leaves two servers out of
  // three.
  resolver.answer({}, "no reverse name");
  resolver.answer({"nl1.api.radio-browser.info"});
  EXPECT_THAT(resolver.questions(),
              ElementsAre(::testing::_, "names 192.0.2.1", "names 192.0.2.2", "names 192.0.2.3"));
  // Both servers, in the order the seed shuffled them.
  const std::vector<Text> servers =
      shuffled_servers({"de1.api.radio-browser.info", "nl1.api.radio-browser.info"}, 7);
  // The servers are asked one after another, the second only when the first has failed.
  ASSERT_EQ(http.urls().size(), 1u);
  EXPECT_TRUE(http.urls()[0].starts_with(servers[0] + "/json/stations/search?name=Groove"));
  http.answer(refused());
  ASSERT_EQ(http.urls().size(), 2u);
  EXPECT_TRUE(http.urls()[1].starts_with(servers[1] + "/json/stations/search?name=Groove"));
  // A failure is not said while another server is left to try.
  EXPECT_THAT(said, IsEmpty());
  // Status 200 is not enough: a body that is not JSON counts as a failure. It was the last server,
  // so now the line comes, naming that server.
  http.answer(ok("<html>maintenance</html>", "text/html"));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_THAT(said[0], HasSubstr("velumo: looking up the station \"Groove\" in the station "
                                 "directory: " +
                                 servers[1] +
                                 ": its answer is not JSON; trying "
                                 "again in 10 s"));
  // After the back-off the servers are looked up again.
  host.advance(10s);
  // One question for the addresses, three for names, and the addresses again: the servers found
  // before are not reused.
  EXPECT_EQ(resolver.questions().size(), 5u);
}

TEST_F(StationServiceTest, ADirectoryThatCannotBeFoundIsSaidAndTriedAgainWithBackOff) {
  start(name("Groove"));
  resolver.answer({}, "Error resolving \"all.api.radio-browser.info\": Name or service not known");
  EXPECT_THAT(said, ElementsAre("velumo: finding the station directory all.api.radio-browser.info: "
                                "Error resolving \"all.api.radio-browser.info\": Name or service "
                                "not known; trying again in 10 s"));
  host.advance(10s);
  ASSERT_EQ(resolver.questions().size(), 2u);
  resolver.answer({}, "Error resolving \"all.api.radio-browser.info\": Name or service not known");
  // The reason is the same as before, so it is not repeated, though the next wait doubles to 20 s.
  EXPECT_EQ(said.size(), 1u);
  host.advance(19s);
  EXPECT_EQ(resolver.questions().size(), 2u);
  host.advance(1s);
  EXPECT_EQ(resolver.questions().size(), 3u);
}

TEST_F(StationServiceTest, APlaylistNoRequestCanBeMadeForIsSaidAndNotTriedAgain) {
  http.cannot_start = "http://r.example/a.pls";
  // get() throws inside start(), and the service has to turn that into a line. That line lacks
  // "trying again", and the ten minutes below confirm that no retry is set.
  start(address("http://r.example/a.pls"));
  EXPECT_THAT(said, ElementsAre("velumo: fetching the playlist http://r.example/a.pls: it names no "
                                "host"));
  host.advance(10min);
  EXPECT_THAT(http.urls(), IsEmpty());
  EXPECT_THAT(host.errors(), IsEmpty());
}

TEST_F(StationServiceTest, EachStreamThePageGoesPastIsSaidOnceForEachLoadOfThePage) {
  start(address("https://somafm.example/groovesalad.pls"));
  // Nothing is read while no station plays.
  host.advance(10s);
  // The fake logs its calls by name, so a missing element_count() shows that the page was not
  // looked into.
  EXPECT_THAT(player_calls, Not(::testing::Contains("player.element_count()")));
  // The control character in the title becomes a space, hence the two spaces in "Groove  Salad" in
  // the lines below.
  http.answer(
      ok("[playlist]\nFile1=http://a.example/gone\nTitle1=Groove \x01Salad\n"
         "File2=http://b.example/ogg\nFile3=http://c.example/mp3\n",
         "audio/x-scpls"));
  host.advance(RadioWatch::kLookEvery);
  EXPECT_THAT(player_calls, ::testing::Contains("player.element_count()"));
  EXPECT_THAT(said, IsEmpty());

  const std::string first =
      "velumo: playing the station \"Groove  Salad\": its stream http://a.example/gone does not "
      "play; trying the next";
  // Mark 1 means that stream 0 was given up. The service learns of failures only by comparing this
  // mark from look to look.
  page_on_stream(1);
  host.advance(RadioWatch::kLookEvery);
  EXPECT_THAT(said, ElementsAre(first));
  // Five more looks at an unchanged mark add no line.
  host.advance(RadioWatch::kLookEvery * 5);
  EXPECT_EQ(said.size(), 1u);

  // Two at once, and the last one: the page marks one past its streams.
  page_on_stream(3);
  host.advance(RadioWatch::kLookEvery);
  EXPECT_THAT(said, ElementsAre(first,
                                "velumo: playing the station \"Groove  Salad\": its stream "
                                "http://b.example/ogg does not play; trying the next",
                                "velumo: playing the station \"Groove  Salad\": its stream "
                                "http://c.example/mp3 does not play; it has no other to try"));

  // The radio watch loads the page again: each stream is said again as it
  // fails again.
  page_on_stream(0);
  host.advance(RadioWatch::kLookEvery);
  page_on_stream(1);
  host.advance(RadioWatch::kLookEvery);
  // Three lines from the first load and one from the second.
  EXPECT_EQ(said.size(), 4u);
  EXPECT_EQ(said.back(), first);
  EXPECT_THAT(host.errors(), IsEmpty());
}

// Three ways a look can come to nothing: no document, a page without the mark, and a read that
// fails. None of them may be reported or stop the looks that follow.
TEST_F(StationServiceTest, APageThatCannotBeReadNowIsReadAtTheNextLook) {
  start(address("http://r.example/live"));
  player.document.reset();  // between two loads
  host.advance(RadioWatch::kLookEvery);
  player.document = {{{"HTML", "<body>no mark</body>"}}};
  host.advance(RadioWatch::kLookEvery);
  page_on_stream(1);
  // The mark already stands at 1 here, but reading it fails, so the dead stream cannot be noticed
  // yet.
  player.fail_on = "inner_html(0)";
  host.advance(RadioWatch::kLookEvery);
  EXPECT_THAT(said, IsEmpty());
  player.fail_on.clear();
  // The next look still finds it, as the failed one did not count stream 0 as reported. A station
  // without a title goes by its address.
  host.advance(RadioWatch::kLookEvery);
  EXPECT_THAT(said, ElementsAre("velumo: playing the station \"http://r.example/live\": its "
                                "stream http://r.example/live does not play; it has no other "
                                "to try"));
  EXPECT_THAT(host.errors(), IsEmpty());
}

TEST_F(StationServiceTest, LettingGoOfTheServiceCancelsWhatIsUnderWay) {
  start(address("http://r.example/a.pls"));
  service.reset();
  // The record can still be read because FakeHttp shares it with the request that was let go.
  EXPECT_TRUE(http.asked.at(0)->cancelled);
  // And no look at the page outlives it.
  start(address("http://r.example/live"));
  service.reset();
  // Drops the calls logged while the service lived, so that whatever appears below was made after
  // its end.
  player_calls.clear();
  // Long enough for two looks; one still scheduled would run on a destroyed service.
  host.advance(RadioWatch::kLookEvery * 2);
  EXPECT_THAT(player_calls, IsEmpty());
}

}  // namespace
}  // namespace velumo

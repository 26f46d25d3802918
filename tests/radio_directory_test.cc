/*
 * Feeds written and generated texts to the functions that deal with a station directory and checks
 * what comes back. Two readers turn JSON bodies into stations and server names, two builders make
 * the addresses for a search and a click, and the rest phrase a station as one line and order the
 * servers by seed. Most tests walk a table of cases, so a new rule is usually one more row. The
 * readers get broken input as well, because a bad entry must cost only itself and a bad body must
 * give an empty result. The tests share no state but the sample answer, so they can run in any
 * order.
 */
#include "radio/directory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "settings/address_check.h"

namespace velumo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Two stations as the directory answers a search, with fields we do not read.
const char* kSearchAnswer = R"([
  {"changeuuid":"6dc0a9d0-2f48-4b2e-a0b5-4c1a2c2d6d31",
   "stationuuid":"960559d0-0601-11e8-ae97-52543be04c81","serveruuid":null,
   "name":"SomaFM Groove Salad","url":"http://somafm.example/groovesalad.pls",
   "url_resolved":"http://ice1.somafm.example/groovesalad-128-mp3",
   "homepage":"https://somafm.example/","favicon":"","tags":"ambient,chillout",
   "country":"United States","countrycode":"US","iso_3166_2":null,"state":"California",
   "language":"english","languagecodes":"en","votes":5123,"lastchangetime":"2024-01-01 10:00:00",
   "codec":"MP3","bitrate":128,"hls":0,"lastcheckok":1,"clickcount":2345,"clicktrend":-3,
   "ssl_error":0,"geo_lat":null,"geo_long":null,"has_extended_info":false},
  {"stationuuid":"ABCDEF01-0000-4000-8000-000000000002","name":"Radio HLS",
   "url":"https://hls.example/live/master.m3u8","url_resolved":"https://hls.example/live/master.m3u8",
   "country":"","countrycode":"DE","codec":"AAC+","bitrate":"64","hls":"1","lastcheckok":"1"}
])";

TEST(ReadStationSearch, ReadsTheDirectorysAnswer) {
  const DirectorySearch search = read_station_search(kSearchAnswer);
  EXPECT_EQ(search.problem, "");
  // The size is asserted, not just expected, because the lines below index both stations and would
  // read past the end of a shorter list.
  ASSERT_EQ(search.stations.size(), 2u);
  const DirectoryStation& groove = search.stations[0];
  EXPECT_EQ(groove.uuid, "960559d0-0601-11e8-ae97-52543be04c81");
  EXPECT_EQ(groove.name, "SomaFM Groove Salad");
  EXPECT_EQ(groove.url, "http://somafm.example/groovesalad.pls");
  EXPECT_EQ(groove.url_resolved, "http://ice1.somafm.example/groovesalad-128-mp3");
  EXPECT_EQ(groove.country, "United States");
  EXPECT_EQ(groove.countrycode, "US");
  EXPECT_EQ(groove.codec, "MP3");
  EXPECT_EQ(groove.bitrate, 128);
  EXPECT_FALSE(groove.hls);
  const DirectoryStation& hls = search.stations[1];  // numbers given as strings
  EXPECT_EQ(hls.bitrate, 64);
  EXPECT_TRUE(hls.hls);
  EXPECT_EQ(hls.country, "");
}

// One row of the table below. The expected bitrate and hls are not looked at when resolved is
// nullptr.
struct StationCase {
  const char* name;
  const char* station;   // one station object
  const char* resolved;  // the address taken, nullptr when the station is left out
  int bitrate;
  bool hls;
};

// The url_resolved field wins when it is a usable http or https address, else url is taken as
// written, and with neither the station is dropped. A bitrate never fails a station: 127.9 is cut
// to 127, " 96 " reads as 96, and "12a", null or -128 give 0. Too large a number stops at
// 2147483647, yet the string of twenty nines gives 0. For hls, true and any number but zero count
// as set, so -1 does too, while the string "0" does not.
TEST(ReadStationSearch, TakesEachStationWithAStreamAndMakesTheBestOfItsFields) {
  const StationCase cases[] = {
      {"all fields null",
       R"({"stationuuid":null,"name":null,"url":"http://a.example/","url_resolved":null,
           "country":null,"countrycode":null,"codec":null,"bitrate":null,"hls":null})",
       "http://a.example/", 0, false},
      {"fields missing", R"({"url_resolved":"https://a.example/s"})", "https://a.example/s", 0,
       false},
      {"fields of other types",
       R"({"name":7,"url_resolved":"http://a.example/","bitrate":[128],"hls":{},"codec":false})",
       "http://a.example/", 0, false},
      {"empty url_resolved", R"({"url":"http://a.example/list.pls","url_resolved":""})",
       "http://a.example/list.pls", 0, false},
      {"url_resolved not http",
       R"({"url":"HTTPS://A.example/x","url_resolved":"rtmp://a.example/x"})",
       "HTTPS://A.example/x", 0, false},
      {"neither usable", R"({"url":"a.example/x","url_resolved":"http://a b/"})", nullptr, 0,
       false},
      {"no address at all", R"({"name":"Silent"})", nullptr, 0, false},
      {"bitrate as a fraction, hls as true",
       R"({"url_resolved":"http://a.example/","bitrate":127.9,"hls":true})", "http://a.example/",
       127, true},
      {"bitrate as a padded string", R"({"url_resolved":"http://a.example/","bitrate":" 96 "})",
       "http://a.example/", 96, false},
      {"bitrate as a word", R"({"url_resolved":"http://a.example/","bitrate":"12a","hls":"0"})",
       "http://a.example/", 0, false},
      {"bitrate negative", R"({"url_resolved":"http://a.example/","bitrate":-128,"hls":-1})",
       "http://a.example/", 0, true},
      {"bitrate huge", R"({"url_resolved":"http://a.example/","bitrate":1e300})",
       "http://a.example/", 2147483647, false},
      {"bitrate huge string",
       R"({"url_resolved":"http://a.example/","bitrate":"99999999999999999999"})",
       "http://a.example/", 0, false},
      {"bitrate huge unsigned",
       R"({"url_resolved":"http://a.example/","bitrate":18446744073709551615})",
       "http://a.example/", 2147483647, false},
  };
  for (const StationCase& c : cases) {
    // Names the row in each failure message, since the checks below are the same lines for all
    // rows.
    SCOPED_TRACE(c.name);
    const DirectorySearch search = read_station_search(std::string("[") + c.station + "]");
    EXPECT_EQ(search.problem, "");
    // A station without a stream is left out silently: the search still reports no problem. The
    // continue keeps the indexing below away from the empty list.
    if (!c.resolved) {
      EXPECT_THAT(search.stations, IsEmpty());
      continue;
    }
    ASSERT_EQ(search.stations.size(), 1u);
    EXPECT_EQ(search.stations[0].url_resolved, c.resolved);
    EXPECT_EQ(search.stations[0].bitrate, c.bitrate);
    EXPECT_EQ(search.stations[0].hls, c.hls);
  }
}

// The body is a std::string because one row holds a NUL byte, which would end a C string early.
// That row is built with its length of 3 for the same reason.
struct BodyCase {
  std::string body;
  const char* problem;  // a part of it; "" for none
};

// Entries that are not objects are skipped without a problem, so the row with 1, "x", null and []
// still reads as a list. Valid JSON with another outermost type is told apart from text that does
// not parse, which includes a byte that is not UTF-8. The last two rows are about depth: 100,000
// nested lists, properly closed, must be read without running out of stack, and 200,000 unclosed
// ones must end as a plain parse error.
TEST(ReadStationSearch, SaysWhenTheBodyIsNoListOfStations) {
  const BodyCase cases[] = {
      {"[]", ""},
      {"[1, \"x\", null, [], {\"url\":\"http://a.example/\"}]", ""},
      {"{\"stations\":[]}", "not a list of stations"},
      {"\"text\"", "not a list of stations"},
      {"null", "not a list of stations"},
      {"", "not JSON"},
      {"<html><body>502 Bad Gateway</body></html>", "not JSON"},
      {"[{\"name\":\"cut off", "not JSON"},
      {"[{\"name\":\"caf\xe9\"}]", "not JSON"},
      {std::string("[\0]", 3), "not JSON"},
      {std::string(200'000, '['), "not JSON"},
      {std::string(100'000, '[') + std::string(100'000, ']'), ""},
  };
  for (const BodyCase& c : cases) {
    const DirectorySearch search = read_station_search(c.body);
    // An empty expectation needs its own exact check, because HasSubstr("") matches every text and
    // would let a reported problem pass.
    if (*c.problem == '\0') {
      // Only the first 60 bytes are printed, as some bodies are 200,000 long.
      EXPECT_EQ(search.problem, "") << c.body.substr(0, 60);
    } else {
      EXPECT_THAT(search.problem, HasSubstr(c.problem)) << c.body.substr(0, 60);
    }
  }
}

// Bodies of JSON pieces in random order, and random bytes: no exception, no
// crash, and only stations with a stream address.
TEST(ReadStationSearch, AnyBodyGivesStationsWithAStreamOnly) {
  // Mostly valid tokens, so that some bodies get past the parser, mixed with awkward ones: a
  // number beyond the range of a double, an escaped NUL, half a surrogate pair and a byte that is
  // never valid UTF-8.
  const char* pieces[] = {"[",
                          "]",
                          "{",
                          "}",
                          ",",
                          ":",
                          "\"url\"",
                          "\"url_resolved\"",
                          "\"bitrate\"",
                          "\"hls\"",
                          "\"http://a.example/\"",
                          "1e999",
                          "-0",
                          "null",
                          "true",
                          "\"\\u0000\"",
                          "\"\\ud800\"",
                          "\xff",
                          " "};
  // The seed is fixed and the standard defines this generator's output, so a failing body comes up
  // again in the same round of the next run.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    // Odd rounds begin inside an object in a list, where station fields are read; even rounds
    // start from nothing.
    std::string body = round % 2 ? "[{" : "";
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) {
      // Each round divisible by 5, 600 of the 3000, uses raw bytes in place of pieces. Round 5 is
      // odd too, so its bytes follow "[{", while those of round 10 stand alone.
      body += round % 5 == 0 ? std::string(1, static_cast<char>(random()))
                             : pieces[random() % std::size(pieces)];
    }
    const DirectorySearch search = read_station_search(body);
    for (const DirectoryStation& station : search.stations) {
      EXPECT_EQ(page_problem(station.url_resolved), "") << body;
      EXPECT_GE(station.bitrate, 0);
    }
    // The same body also goes through the server list reader, which has to hold to host names just
    // as strictly.
    for (const Text& name : read_server_list(body)) EXPECT_TRUE(host_check::is_name(name)) << body;
  }
}

// Names are lowered before they are compared, and the first place is kept: "AT1..." comes out as
// "at1...", and "De1.Api..." is dropped as a repeat of the first entry. The ip field plays no
// part. Anything more than a bare host name, such as a path, a user, a space or a port, drops the
// entry but not its neighbours.
TEST(ReadServerList, TakesEachServersNameOnce) {
  const char* answer = R"([
    {"ip":"2a01:4f8:c2c:6d7c::1","name":"de1.api.radio-browser.info"},
    {"ip":"91.132.145.114","name":"nl1.api.radio-browser.info"},
    {"ip":"5.161.58.76","name":"AT1.api.radio-browser.info"},
    {"ip":"91.132.145.114","name":"nl1.api.radio-browser.info"},
    {"ip":"1.2.3.4","name":"De1.Api.Radio-Browser.Info"},
    {"ip":"1.2.3.5"}, {"ip":"1.2.3.6","name":null}, {"name":42}, "x", null,
    {"name":"evil.example/path"}, {"name":"user@evil.example"}, {"name":"a b"},
    {"name":"evil.example:443"}, {"name":""}
  ])";
  EXPECT_THAT(read_server_list(answer),
              ElementsAre("de1.api.radio-browser.info", "nl1.api.radio-browser.info",
                          "at1.api.radio-browser.info"));
  // Unlike the station search, this reader gives no reason: a body that is no list and one that is
  // not JSON both yield an empty list.
  for (const char* body : {"", "{}", "{\"name\":\"de1.api.radio-browser.info\"}", "[", "garbage"}) {
    EXPECT_THAT(read_server_list(body), IsEmpty()) << body;
  }
}

// The base is tried with and without a slash at its end; the address must have exactly one there
// either way.
struct SearchUrlCase {
  const char* base;
  const char* name;
  const char* url;
};

// The name is percent-encoded byte by byte, so a space becomes %20 and one Chinese character
// becomes three escapes. In the third row the & turns into %26, which keeps "limit=1000" part of
// the name; otherwise it would be a second limit in the query. Letters, digits and - _ . ~ stay as
// they are.
TEST(StationSearchUrl, AsksForTheTenMostClickedStationsOfThatName) {
  const SearchUrlCase cases[] = {
      {"https://de1.api.radio-browser.info", "Groove Salad",
       "https://de1.api.radio-browser.info/json/stations/search?name=Groove%20Salad"
       "&hidebroken=true&order=clickcount&reverse=true&limit=10"},
      {"https://de1.api.radio-browser.info/", "\xe7\x94\xb5\xe5\x8f\xb0",
       "https://de1.api.radio-browser.info/json/stations/search?name=%E7%94%B5%E5%8F%B0"
       "&hidebroken=true&order=clickcount&reverse=true&limit=10"},
      {"http://127.0.0.1:8000", "a&limit=1000#x?y=z/+%",
       "http://127.0.0.1:8000/json/stations/search?name=a%26limit%3D1000%23x%3Fy%3Dz%2F%2B%25"
       "&hidebroken=true&order=clickcount&reverse=true&limit=10"},
      {"http://127.0.0.1:8000", "Radio-1_FM.~",
       "http://127.0.0.1:8000/json/stations/search?name=Radio-1_FM.~"
       "&hidebroken=true&order=clickcount&reverse=true&limit=10"},
  };
  for (const SearchUrlCase& c : cases) EXPECT_EQ(station_search_url(c.base, c.name), c.url);
}

// The uuid goes into the path unescaped and with its case kept, so only hex digits and hyphens are
// accepted. Anything else, the empty uuid included, gives an empty address rather than a wrong
// one: "g0" fails on its g.
TEST(ClickUrl, CountsAClickOnAStationByItsUuidOnly) {
  EXPECT_EQ(
      click_url("https://de1.api.radio-browser.info/", "960559d0-0601-11e8-AE97-52543be04c81"),
      "https://de1.api.radio-browser.info/json/url/960559d0-0601-11e8-AE97-52543be04c81");
  for (const char* uuid : {"", "../stations", "960559d0?x=1", "96 05", "g0", "960559d0/", "%2e"}) {
    EXPECT_EQ(click_url("https://de1.api.radio-browser.info", uuid), "") << uuid;
  }
}

struct DescribeCase {
  DirectoryStation station;
  const char* line;
};

// The country code stands in only when the country is empty, and a bitrate of 0 counts as unknown
// and is left out. Runs of white space become one space, ends are trimmed and control characters
// vanish, so " Two\nlines\t" reads "Two lines". A station without a name goes by its stream
// address; with neither, the details stand alone without brackets.
TEST(Describe, NamesTheStationWithWhatTheDirectorySaid) {
  const DescribeCase cases[] = {
      {{.name = "Groove Salad",
        .country = "United States",
        .countrycode = "US",
        .codec = "MP3",
        .bitrate = 128},
       "Groove Salad (United States, MP3, 128 kbit/s)"},
      {{.name = "Radio HLS", .countrycode = "DE", .codec = "AAC"}, "Radio HLS (DE, AAC)"},
      {{.name = "Plain"}, "Plain"},
      {{.name = " Two\nlines\t", .codec = "\x01OGG"}, "Two lines (OGG)"},
      {{.url_resolved = "http://a.example/s", .bitrate = 64}, "http://a.example/s (64 kbit/s)"},
      {{.bitrate = 64}, "64 kbit/s"},
  };
  for (const DescribeCase& c : cases) EXPECT_EQ(describe(c.station), c.line);
}

TEST(ShuffledServers, OrdersTheServersBySeed) {
  const std::vector<Text> names = {"de1.api.radio-browser.info", "nl1.api.radio-browser.info",
                                   "at1.api.radio-browser.info", "fi1.api.radio-browser.info",
                                   "fr1.api.radio-browser.info"};
  // Collects the distinct orders, to show that the seed really changes the result.
  std::set<std::vector<Text>> orders;
  for (std::uint32_t seed = 0; seed < 20; ++seed) {
    const std::vector<Text> servers = shuffled_servers(names, seed);
    // The same names and seed must give the same order, or a choice of server could not be
    // repeated.
    EXPECT_EQ(servers, shuffled_servers(names, seed)) << seed;
    EXPECT_THAT(servers, UnorderedElementsAre("https://de1.api.radio-browser.info",
                                              "https://nl1.api.radio-browser.info",
                                              "https://at1.api.radio-browser.info",
                                              "https://fi1.api.radio-browser.info",
                                              "https://fr1.api.radio-browser.info"));
    orders.insert(servers);
  }
  // Five names have 120 orders, so two seeds may well share one. Asking for more than 10 out of 20
  // leaves room for that but still fails an order that hardly varies.
  EXPECT_GT(orders.size(), 10u);
  EXPECT_THAT(shuffled_servers({"x.example", "a b", "evil/x", "", "y.example:1"}, 3),
              ElementsAre("https://x.example"));
  EXPECT_THAT(shuffled_servers({}, 3), IsEmpty());
}

}  // namespace
}  // namespace velumo

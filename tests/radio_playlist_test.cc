/*
 * Checks read_playlist and looks_like_playlist from outside, through tables of literal inputs and
 * what they must give. Hand-written bodies pin the kind, the entries in order and a part of the
 * problem text; further tables pin how a relative entry joins the playlist's address and how a
 * content type weighs against an address. Bodies built in code then press on the entry cap and on
 * very long lines, and seeded random bodies check rules that must hold whatever the input. The
 * tests share constants and small helpers but no changing state, so their order does not matter.
 */
#include "radio/playlist.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "settings/address_check.h"
#include "radio/text_tools.h"

namespace velumo {

void PrintTo(const StationEntry& entry, std::ostream* out) {
  *out << '{' << entry.address << ", \"" << entry.title << "\"}";
}

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Kind = PlaylistKind;

// Gives the kind a word, so that a failed comparison reads "pls" against "m3u" and not two
// numbers. The switch has no default, which lets a compiler that checks for it warn when an
// enumerator is added.
const char* name_of(Kind kind) {
  switch (kind) {
    case Kind::pls:
      return "pls";
    case Kind::m3u:
      return "m3u";
    case Kind::hls_stream:
      return "hls_stream";
    case Kind::not_a_playlist:
      return "not_a_playlist";
  }
  // Reached only by a value outside the enumerators above.
  return "?";
}

struct ReadCase {
  const char* name;
  // A std::string and not a C string, because one body holds NUL bytes: the "binary garbage" row
  // passes its length, 18, by hand, since the literal would otherwise end at the first NUL, after
  // four bytes.
  std::string body;
  const char* content_type;
  const char* address;
  Kind kind;
  // Compared in order, address and title together.
  std::vector<StationEntry> entries;
  const char* problem;  // a part of it; "" for none
};

const std::string kPls =
    "[playlist]\n"
    "NumberOfEntries=2\n"
    "File1=https://ice1.example.com/groove-128-mp3\n"
    "Title1=Groove (128k MP3)\n"
    "Length1=-1\n"
    "File2=https://ice2.example.com/groove-128-mp3\n"
    "Title2=Groove (128k MP3)\n"
    "Length2=-1\n"
    "Version=2\n";
// What kPls must be read as. Its count, lengths and version leave no trace here.
const std::vector<StationEntry> kGroove = {
    {"https://ice1.example.com/groove-128-mp3", "Groove (128k MP3)"},
    {"https://ice2.example.com/groove-128-mp3", "Groove (128k MP3)"}};
// Shared by the rows that differ only in line ends, blanks or comments, so they must all come out
// alike.
const std::vector<StationEntry> kTwoUntitled = {{"http://a.example/1", ""},
                                                {"http://b.example/2", ""}};

// Expects text with bare LF: a CR LF already there would come out as CR CR LF.
std::string with_crlf(std::string text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// The body's own tags outweigh its labels. A list of stations stays m3u even at an address ending
// in .m3u8, a lone sequence number tag makes an hls_stream with neither type nor address given,
// and a web page is refused though its address ends in .pls. A recognised playlist without usable
// entries keeps its kind and reports "holds no stream".
TEST(ReadPlaylist, ReadsEachFormatAndSaysWhatIsNone) {
  // In the row ordered by number, File10 stands before File2 and File1, yet the result runs 1, 2,
  // 10: the numbers are compared as numbers, as text order would give 1, 10, 2. Titles are joined
  // to files by the same number, wherever their lines stand.
  const ReadCase cases[] = {
      {"pls as published", kPls, "audio/x-scpls", "", Kind::pls, kGroove, ""},
      {"pls with CR LF", with_crlf(kPls), "", "", Kind::pls, kGroove, ""},
      {"pls with a BOM and spaces around", "\xef\xbb\xbf \n\n" + kPls + "\n\n  ", "", "", Kind::pls,
       kGroove, ""},
      {"pls entries ordered by number, not by line",
       "[playlist]\nTitle10=ten\nFile10=http://a.example/10\nFile2=http://a.example/2\n"
       "File1=http://a.example/1\nTitle2=two\n",
       "",
       "",
       Kind::pls,
       {{"http://a.example/1", ""}, {"http://a.example/2", "two"}, {"http://a.example/10", "ten"}},
       ""},
      {"pls keys in any case, no count, version or lengths",
       "[Playlist]\nfile1=http://a.example/1\nTITLE1=One\nFiLe2 = http://b.example/2 \n",
       "",
       "",
       Kind::pls,
       {{"http://a.example/1", "One"}, {"http://b.example/2", ""}},
       ""},
      {"pls title without a file",
       "[playlist]\nTitle1=lonely\nFile2=http://b.example/2\nTitle2=two\n",
       "",
       "",
       Kind::pls,
       {{"http://b.example/2", "two"}},
       ""},
      {"pls keys of another section",
       "[playlist]\nFile1=http://a.example/1\n[other]\nFile2=http://b.example/2\n",
       "",
       "",
       Kind::pls,
       {{"http://a.example/1", ""}},
       ""},
      {"pls with unusable entries",
       "[playlist]\nFile1=file:///home/me/x.mp3\nFile2=rtsp://a.example/\nFile3=HTTPS://C.example/"
       "3\n"
       "File4=http://a.example/a b\nFile5=http://a.example/\x01\n",
       "",
       "",
       Kind::pls,
       {{"HTTPS://C.example/3", ""}},
       ""},
      {"pls without entries",
       "[playlist]\nNumberOfEntries=0\nVersion=2\n",
       "",
       "",
       Kind::pls,
       {},
       "holds no stream"},
      {"plain m3u", "# a comment\n\nhttp://a.example/1\n  http://b.example/2  \n\n", "", "",
       Kind::m3u, kTwoUntitled, ""},
      {"m3u with lone CR", "http://a.example/1\rhttp://b.example/2\r", "", "", Kind::m3u,
       kTwoUntitled, ""},
      {"m3u with CR LF", "http://a.example/1\r\nhttp://b.example/2\r\n", "", "", Kind::m3u,
       kTwoUntitled, ""},
      {"extended m3u",
       "#EXTM3U\n#EXTINF:-1,Groove Salad\nhttps://ice1.example.com/groove\n"
       "#EXTINF:0, Drone Zone \n#EXTVLCOPT:network-caching=1000\nhttps://ice1.example.com/drone\n",
       "audio/x-mpegurl",
       "",
       Kind::m3u,
       {{"https://ice1.example.com/groove", "Groove Salad"},
        {"https://ice1.example.com/drone", "Drone Zone"}},
       ""},
      {"extended m3u: a title belongs to the next entry only",
       "#EXTM3U\n#EXTINF:-1,First\nhttp://a.example/1\nhttp://b.example/2\n",
       "",
       "",
       Kind::m3u,
       {{"http://a.example/1", "First"}, {"http://b.example/2", ""}},
       ""},
      {"extended m3u: attributes and titles missing",
       "#EXTM3U\n#EXTINF:-1 tvg-name=\"a,b\" group-title=\"x\",Radio, the "
       "best\nhttp://a.example/1\n"
       "#EXTINF:-1\nhttp://b.example/2\n",
       "",
       "",
       Kind::m3u,
       {{"http://a.example/1", "Radio, the best"}, {"http://b.example/2", ""}},
       ""},
      {"m3u titles cleaned",
       "#EXTM3U\n#EXTINF:-1,caf\xe9\tbar\nhttp://a.example/1\n",
       "",
       "",
       Kind::m3u,
       {{"http://a.example/1", "caf\xef\xbf\xbd bar"}},
       ""},
      {"m3u with unusable entries",
       "#EXTM3U\nC:\\Music\\x.mp3\nftp://a.example/x\nhttp://a.example/a b\nmms://a.example/\n"
       "Http://A.example/ok\n",
       "",
       "",
       Kind::m3u,
       {{"Http://A.example/ok", ""}},
       ""},
      {"m3u with relative entries and no address",
       "#EXTM3U\nstream.mp3\n/live\n",
       "",
       "",
       Kind::m3u,
       {},
       "holds no stream"},
      {"m3u with only comments",
       "#EXTM3U\n# nothing here\n",
       "",
       "",
       Kind::m3u,
       {},
       "holds no stream"},
      {"plain list the content type calls m3u",
       "nothing playable\n",
       "audio/x-mpegurl",
       "",
       Kind::m3u,
       {},
       "holds no stream"},
      {"m3u8 address listing stations",
       "#EXTM3U\n#EXTINF:-1,One\nhttp://a.example/1\n",
       "application/x-mpegurl",
       "http://r.example/list.m3u8",
       Kind::m3u,
       {{"http://a.example/1", "One"}},
       ""},
      {"hls media playlist",
       "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:2680\n"
       "#EXTINF:9.009,\nhttps://media.example.com/first.ts\n#EXTINF:9.009,\n"
       "https://media.example.com/second.ts\n",
       "application/vnd.apple.mpegurl",
       "https://media.example.com/live.m3u8",
       Kind::hls_stream,
       {},
       ""},
      {"hls media playlist with only a sequence number",
       "#EXTM3U\r\n#EXT-X-MEDIA-SEQUENCE:1\r\n#EXTINF:10,\r\nseg1.aac\r\n",
       "",
       "",
       Kind::hls_stream,
       {},
       ""},
      {"hls master playlist",
       "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=128000,CODECS=\"mp4a.40.2\"\nlow/index.m3u8\n",
       "",
       "",
       Kind::hls_stream,
       {},
       ""},
      {"web page",
       "<!DOCTYPE html>\n<html><body>http://a.example/1</body></html>",
       "text/html",
       "http://r.example/listen.pls",
       Kind::not_a_playlist,
       {},
       "web page"},
      {"json",
       "[{\"url\":\"http://a.example/1\"}]",
       "application/json",
       "",
       Kind::not_a_playlist,
       {},
       "JSON"},
      {"binary garbage",
       std::string("ID3\x04\0\0\0\0\x0fvTIT2\xff\xfb\x90\x64", 18),
       "",
       "",
       Kind::not_a_playlist,
       {},
       "not text"},
      {"control characters without NUL",
       "http://a.example/1\x01\x02\x03\x04\x05\x06",
       "",
       "",
       Kind::not_a_playlist,
       {},
       "not text"},
      {"plain text",
       "Hello, this is no playlist.\nJust words.\n",
       "text/plain",
       "",
       Kind::not_a_playlist,
       {},
       "not a playlist"},
      {"empty", " \r\n\t", "audio/x-scpls", "", Kind::not_a_playlist, {}, "empty"},
      {"only a BOM", "\xef\xbb\xbf", "", "", Kind::not_a_playlist, {}, "empty"},
  };
  for (const ReadCase& c : cases) {
    // Puts the row's name into the failure messages of this pass; the checks below would not say
    // which row they belong to.
    SCOPED_TRACE(c.name);
    const PlaylistRead read = read_playlist(c.body, c.content_type, c.address);
    EXPECT_STREQ(name_of(read.kind), name_of(c.kind));
    EXPECT_THAT(read.entries, ElementsAreArray(c.entries));
    // No problem has to be compared exactly, since HasSubstr("") would accept any text.
    if (*c.problem == '\0') {
      EXPECT_EQ(read.problem, "");
    } else {
      EXPECT_THAT(read.problem, HasSubstr(c.problem));
    }
  }
}

// One entry line and the address of the playlist that holds it.
struct ResolveCase {
  const char* base;
  const char* entry;
  const char* address;  // "" when it is left out
};

// Traced from the rows: "../../../up.mp3" under /a/ climbs past the root and stops there, giving
// /up.mp3; "?sid=2" keeps the playlist's own path; "//cdn.example/x" takes over just the scheme;
// and the dots in "?x=../y" stay, because only the path is tidied.
TEST(ReadPlaylist, ResolvesRelativeEntriesAgainstThePlaylistsAddress) {
  const ResolveCase cases[] = {
      {"http://r.example/dir/list.m3u", "stream.mp3", "http://r.example/dir/stream.mp3"},
      {"http://r.example/dir/list.m3u?sid=1#x", "stream.mp3", "http://r.example/dir/stream.mp3"},
      {"http://r.example/dir/list.m3u", "/live", "http://r.example/live"},
      {"https://r.example:8443/dir/list.m3u", "//cdn.example/x", "https://cdn.example/x"},
      {"http://r.example/a/b/list.m3u", "../up.mp3", "http://r.example/a/up.mp3"},
      {"http://r.example/a/list.m3u", "../../../up.mp3", "http://r.example/up.mp3"},
      {"http://r.example/a/list.m3u", "./b/./c.mp3?x=../y", "http://r.example/a/b/c.mp3?x=../y"},
      {"http://r.example/a/list.m3u", "?sid=2", "http://r.example/a/list.m3u?sid=2"},
      {"http://r.example", "s.mp3", "http://r.example/s.mp3"},
      {"http://r.example?list", "s.mp3", "http://r.example/s.mp3"},
      {"http://r.example/a/list.m3u", "https://other.example/s", "https://other.example/s"},
      {"http://r.example/a/list.m3u", "rtsp://other.example/s", ""},
      {"http://r.example/a/list.m3u", "s p.mp3", ""},
      {"ftp://r.example/a/list.m3u", "s.mp3", ""},
  };
  for (const ResolveCase& c : cases) {
    // The header marks the body as M3U by itself, as no content type is given here.
    const PlaylistRead read = read_playlist(std::string("#EXTM3U\n") + c.entry, "", c.base);
    if (*c.address == '\0') {
      EXPECT_THAT(read.entries, IsEmpty()) << c.base << " + " << c.entry;
    } else {
      // The title must be empty too, because no #EXTINF line comes before the entry.
      EXPECT_THAT(read.entries, ElementsAre(StationEntry{c.address, ""}))
          << c.base << " + " << c.entry;
    }
  }
}

TEST(ReadPlaylist, StopsAfterAThousandEntries) {
  std::string m3u = "#EXTM3U\n";
  // Entries are numbered from 0, so an address tells its place in the list.
  for (int i = 0; i < 50'000; ++i) m3u += "http://a.example/" + std::to_string(i) + "\n";
  const PlaylistRead read = read_playlist(m3u);
  // An ASSERT, because front() and back() below are undefined on an empty vector.
  ASSERT_EQ(read.entries.size(), kMaxPlaylistEntries);
  EXPECT_EQ(read.entries.front().address, "http://a.example/0");
  // The entries kept are the first ones in the body, 0 to 999, and not the last.
  EXPECT_EQ(read.entries.back().address, "http://a.example/999");

  std::string pls = "[playlist]\n";
  // The numbers run downwards, against the order in which entries are given back. Just the count
  // is checked, not which entries remain.
  for (int i = 50'000; i > 0; --i) {
    pls += "File" + std::to_string(i) + "=http://a.example/" + std::to_string(i) + "\n";
  }
  EXPECT_EQ(read_playlist(pls).entries.size(), kMaxPlaylistEntries);
}

// Each body has a line of more than eight million characters, so a reader whose stack use grew
// with the length of a line would be at risk here.
TEST(ReadPlaylist, TakesLinesOfAnyLength) {
  const std::string path(8 * 1024 * 1024, 'a');
  const PlaylistRead one =
      read_playlist("#EXTM3U\n#EXTINF:-1," + path + "\nhttp://a.example/" + path);
  ASSERT_EQ(one.entries.size(), 1u);
  EXPECT_EQ(one.entries[0].address.size(), path.size() + 17);

  // A File key followed by letters has no number and gives no entry, but the section header still
  // makes the body a playlist.
  const PlaylistRead key = read_playlist("[playlist]\nFile" + path + "=http://a.example/\n");
  EXPECT_EQ(key.problem, "holds no stream");
  // The long tail sits on the header's own line and the body still counts as a playlist, an empty
  // one. The same letters without the header are no playlist, as the next check shows.
  EXPECT_EQ(read_playlist("#EXTM3U" + path).problem, "holds no stream");
  EXPECT_EQ(read_playlist(path).kind, Kind::not_a_playlist);
}

// Bodies made of the formats' own pieces in random order, and random bytes.
TEST(ReadPlaylist, AnyBodyGivesUsableEntriesOnly) {
  // Some pieces are broken on purpose: "\xff" can never occur in UTF-8 and "\xe2\x80" is a
  // character cut short. Others join into headers, keys and addresses when they happen to meet.
  const char* pieces[] = {"[playlist]",
                          "[Playlist]",
                          "File1=",
                          "file2=",
                          "Title1=",
                          "Title2=",
                          "=",
                          "#EXTM3U",
                          "#EXTINF:-1,",
                          "#EXT-X-STREAM-INF",
                          "http://a.example",
                          "HTTPS://",
                          "/",
                          "//",
                          "../",
                          "./",
                          "?",
                          "#",
                          ":",
                          "\"",
                          ",",
                          " ",
                          "\r",
                          "\n",
                          "\r\n",
                          "\xef\xbb\xbf",
                          "\xff",
                          "\xe2\x80",
                          "\x01",
                          "<",
                          "["};
  // A fixed seed, so a body that fails turns up again in the same round of the next run.
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    std::string body;
    // From 0 to 59 pieces or bytes, so the empty body is among the inputs.
    const int length = static_cast<int>(random() % 60);
    for (int i = 0; i < length; ++i) {
      // A quarter of the rounds, 750, use raw bytes; the rest use the pieces, which get further
      // into the formats.
      if (round % 4 == 0) {
        body += static_cast<char>(random());
      } else {
        body += pieces[random() % std::size(pieces)];
      }
    }
    // An address is given so that pieces such as "../" have something to be resolved against.
    const PlaylistRead read = read_playlist(body, "audio/x-mpegurl", "http://r.example/a/b.m3u");
    EXPECT_LE(read.entries.size(), kMaxPlaylistEntries);
    // A problem is reported exactly when there is nothing to play. An HLS body has no entries but
    // is itself the stream, so it must report none, as must a body with at least one entry.
    EXPECT_EQ(read.entries.empty() && read.kind != Kind::hls_stream, !read.problem.empty());
    for (const StationEntry& entry : read.entries) {
      // Ties what the reader calls usable to page_problem, so the two cannot drift apart unseen.
      EXPECT_EQ(page_problem(entry.address), "") << entry.address;
      // Titles come from random bytes as well, so they must have been cleaned, as in the row where
      // "\xe9" becomes U+FFFD and a tab a space.
      EXPECT_TRUE(radio_text::is_utf8(entry.title) && !radio_text::has_control(entry.title));
    }
  }
}

struct TypeCase {
  const char* content_type;
  const char* address;
  bool playlist;
};

// A type that names a format settles the matter: audio/mpeg is no playlist even at /listen.pls,
// and the HLS type gives false too. The address is asked only when the type is empty or as general
// as text/plain or application/octet-stream.
TEST(LooksLikePlaylist, GoesByTheContentTypeThenTheAddress) {
  // In the address only the end of the path counts, in any case: "Station.M3U?sid=1" matches,
  // while ".pls" in a directory, a query or the host name does not.
  const TypeCase cases[] = {
      {"audio/x-scpls", "http://r.example/", true},
      {"audio/x-mpegurl", "http://r.example/", true},
      {"Audio/MpegURL; charset=utf-8", "http://r.example/", true},
      {"application/x-mpegurl", "http://r.example/live", true},
      {"application/vnd.apple.mpegurl", "http://r.example/live.m3u8", false},
      {"audio/mpeg", "http://r.example/listen.pls", false},
      {"audio/aacp", "http://r.example/", false},
      {"application/ogg", "http://r.example/", false},
      {"", "http://r.example/listen.pls", true},
      {"text/plain", "http://r.example/Station.M3U?sid=1", true},
      {"application/octet-stream", "http://r.example/live.m3u8", true},
      {"", "http://r.example/groove-128-mp3", false},
      {"", "http://r.example/dir.pls/stream", false},
      {"", "http://r.example/stream?format=.pls", false},
      {"", "http://r.example.pls", false},
      {"text/html", "http://r.example/", false},
  };
  for (const TypeCase& c : cases) {
    EXPECT_EQ(looks_like_playlist(c.content_type, c.address), c.playlist)
        << c.content_type << " " << c.address;
  }
}

}  // namespace
}  // namespace velumo

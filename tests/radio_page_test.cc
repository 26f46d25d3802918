/*
 * Builds the radio's HTML page from station names and stream addresses, many of them full of
 * markup, and takes the text apart again to see what a browser would find. The helpers read back
 * the two places where addresses stand, the source elements and the script's arguments, so the
 * tests compare decoded values and not just escaped text. The last test goes the other way, from
 * an engine's markup to the number of the stream being played.
 */
#include "radio/radio_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace velumo {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// Moves on by one character, so overlapping matches count too: "aa" is found twice in "aaa".
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

// What the page's script is called with, read as the JSON it is written in:
// [[addresses...], title].
nlohmann::json script_arguments(const std::string& page) {
  // Searched from the end, because the call closes the script and a station's name or address
  // earlier in the page might hold the same characters.
  const std::size_t start = page.rfind("})(");
  const std::size_t end = page.rfind(");\n</script>");
  // The nullptr becomes a JSON null, which the callers' is_array check turns into a failure that
  // prints the page.
  if (start == std::string::npos || end == std::string::npos || end < start) return nullptr;
  // Appended piece by piece: GCC 12's -O3 warns falsely (-Wrestrict) on "[" + ... + "]".
  std::string list = "[";
  list.append(page, start + 3, end - start - 3);
  list += ']';
  // With exceptions off, bad JSON gives a discarded value, which is no array either and fails the
  // same check.
  return nlohmann::json::parse(list, nullptr, false);
}

// The src attribute values of the <source> elements, their entities undone.
std::vector<std::string> source_addresses(const std::string& page) {
  // The order matters: &amp; must come last. An address holding a literal "&lt;" stands in the
  // page as "&amp;lt;"; undoing &amp; first would make "&lt;" of it and then a wrong "<".
  const std::pair<std::string, std::string> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  std::vector<std::string> addresses;
  for (std::size_t at = page.find("<source src=\""); at != std::string::npos;
       at = page.find("<source src=\"", at + 1)) {
    // 13 is the length of the text searched for, up to and including the opening quote. The next
    // quote ends the value, since one inside it is written as &quot;.
    const std::size_t start = at + 13;
    std::string value = page.substr(start, page.find('"', start) - start);
    for (const auto& [entity, c] : entities) {
      // The search goes on after the character just put in, so an entity is undone once and its
      // result is not read as part of another.
      for (std::size_t e = value.find(entity); e != std::string::npos;
           e = value.find(entity, e + 1)) {
        value.replace(e, entity.size(), c);
      }
    }
    addresses.push_back(value);
  }
  return addresses;
}

// Tags are counted without their closing bracket, so one with attributes counts too. A second one
// would mean that a name or address had broken out of its place.
void expect_one_script_and_title(const std::string& page) {
  EXPECT_EQ(count(page, "<script"), 1u);
  EXPECT_EQ(count(page, "</script"), 1u);
  EXPECT_EQ(count(page, "<title"), 1u);
  EXPECT_EQ(count(page, "</title"), 1u);
  EXPECT_EQ(count(page, "<audio"), 1u);
  EXPECT_LT(page.find("</title>"), page.find("<body>"));
  EXPECT_LT(page.find("</audio>"), page.find("<script>"));
  const std::string script = page.substr(page.find("<script>"));
  // Older JavaScript ends a line at these two characters even inside a string, so they may stand
  // in the title but not raw in the script. A "<!--" there can change where an HTML parser sees
  // the script end.
  EXPECT_THAT(script, Not(HasSubstr("\u2028")));
  EXPECT_THAT(script, Not(HasSubstr("\u2029")));
  EXPECT_THAT(script, Not(HasSubstr("<!--")));
}

struct TitleCase {
  const char* name;   // as the station calls itself
  const char* title;  // what <title> holds
  const char* said;   // the title the script gives the media controls
};

// Both copies of the name get the same cleaning: white space is collapsed and trimmed, and a byte
// that is not UTF-8 becomes U+FFFD. They differ only in escaping, entities in the title and JSON
// in the script, so the script's copy reads back as plain text.
TEST(RadioPage, TitleIsOnlyATitleWhateverTheStationIsCalled) {
  const TitleCase cases[] = {
      {"Groove Salad", "Groove Salad", "Groove Salad"},
      {"</title><script>alert(1)</script>", "&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt;",
       "</title><script>alert(1)</script>"},
      {"</script><script>alert(1)</script><!--",
       "&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;!--",
       "</script><script>alert(1)</script><!--"},
      {"\"quotes\" & 'apostrophes'\\", "&quot;quotes&quot; &amp; &#39;apostrophes&#39;\\",
       "\"quotes\" & 'apostrophes'\\"},
      {"line\u2028para\u2029end", "line\u2028para\u2029end", "line\u2028para\u2029end"},
      {" two\nlines\r\t", "two lines", "two lines"},
      {"caf\xe9", "caf\xef\xbf\xbd", "caf\xef\xbf\xbd"},
      {"\xe7\x94\xb5\xe5\x8f\xb0", "\xe7\x94\xb5\xe5\x8f\xb0", "\xe7\x94\xb5\xe5\x8f\xb0"},
      {"", "", ""},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = radio_page(c.name, {{"http://a.example/live", ""}});
    expect_one_script_and_title(page);
    EXPECT_THAT(page, HasSubstr(std::string("<title>") + c.title + "</title>"));
    const nlohmann::json arguments = script_arguments(page);
    ASSERT_TRUE(arguments.is_array() && arguments.size() == 2) << page;
    EXPECT_EQ(arguments[1], c.said);
  }
}

// Both lists must give back every address unchanged and in the same order, as the mark on the
// audio element is a position among the streams.
TEST(RadioPage, PlaysTheStreamsInOrderWhateverTheirAddresses) {
  const std::vector<StationEntry> streams = {
      {"https://ice1.example.com/groove-128-mp3", "first"},
      {"http://a.example/\"><script>alert(1)</script>", ""},
      {"http://a.example/?a=1&b='2'&lt;", ""},
      {"http://a.example/\u2028</audio>", ""},
  };
  const std::string page = radio_page("Groove Salad", streams);
  expect_one_script_and_title(page);
  std::vector<std::string> addresses;
  for (const StationEntry& stream : streams) addresses.push_back(stream.address);
  EXPECT_THAT(source_addresses(page), ElementsAreArray(addresses));
  const nlohmann::json arguments = script_arguments(page);
  ASSERT_TRUE(arguments.is_array() && arguments.size() == 2) << page;
  EXPECT_EQ(arguments[0], addresses);
}

TEST(RadioPage, OneStreamPlaysAtOnceAndThePageFetchesNothingElse) {
  const std::string page = radio_page("Radio", {{"http://stream.test:8000/live", ""}});
  EXPECT_THAT(page, HasSubstr("<meta charset=\"utf-8\">"));
  EXPECT_THAT(page, HasSubstr("<audio autoplay data-stream=\"0\">\n"
                              "<source src=\"http://stream.test:8000/live\">\n</audio>"));
  // Counted over the whole page, script included, so an added image, script file or style sheet
  // link would fail here.
  EXPECT_EQ(count(page, "src="), 1u);
  EXPECT_EQ(count(page, "href="), 0u);
  EXPECT_THAT(page, HasSubstr("content=\"default-src 'none'; media-src http: https:;"));
  EXPECT_THAT(page, HasSubstr("new MediaMetadata({title: title, artist: \"Velumo\"})"));
}

// An empty stream means that no mark can be read, which is not the same as stream 0.
struct MarkCase {
  const char* name;
  const char* markup;  // an element's inner markup, as an engine writes it
  std::optional<std::size_t> stream;
};

// The mark is read back as either engine serializes the page, and only from
// the <audio> element's own tag.
TEST(RadioPage, TheStreamItIsOnIsReadBackFromItsMarkup) {
  // Tag case, quoting and attribute order may vary, but the mark must be a number within the audio
  // tag itself. The 26-digit one has to give nothing instead of wrapping round to some valid
  // position.
  const MarkCase cases[] = {
      {"as served", "<body>\n<audio autoplay data-stream=\"0\">\n<source src=\"http://a/\">", 0},
      {"after setAttribute", "<audio autoplay=\"\" data-stream=\"12\"><source src=\"x\"></audio>",
       12},
      {"upper case, unquoted", "<BODY><AUDIO data-stream=3 autoplay><SOURCE src=x></AUDIO>", 3},
      {"single quotes", "<audio data-stream='1'>", 1},
      {"no audio element", "<p data-stream=\"2\"></p><script>data-stream=2</script>", {}},
      {"the mark beyond the tag", "<audio autoplay><source data-stream=\"2\"></audio>", {}},
      {"an empty mark", "<audio data-stream=\"\">", {}},
      {"not a number", "<audio data-stream=\"x1\">", {}},
      {"a tag cut short", "<audio data-stream=", {}},
      {"absurdly large", "<audio data-stream=\"99999999999999999999999999\">", {}},
      {"nothing", "", {}},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(marked_stream(c.markup), c.stream);
  }
  // A round trip with decoys: the station's name holds a whole audio tag marked 7 and the address
  // says data-stream=5, yet the page's own mark, 0, is the one read.
  EXPECT_EQ(marked_stream(radio_page("</audio><audio data-stream=\"7\">",
                                     {{"http://a.example/?data-stream=5", ""}})),
            0u);
}

}  // namespace
}  // namespace velumo

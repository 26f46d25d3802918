/*
 * Checks how parse_station sorts a setting into an address or a name, or else returns a Text
 * saying what is wrong. Both tests walk a table and tell acceptance from refusal by the
 * alternative that the returned variant holds. The messages carry the input, because a failure
 * inside the loop would not show which row it came from.
 */
#include "settings/station_setting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <variant>

namespace velumo {
namespace {

using ::testing::HasSubstr;
using Kind = StationSetting::Kind;

struct GoodCase {
  const char* value;
  Kind kind;
  const char* named;  // the address or name taken
};

TEST(ParseStation, TakesAddressesAndNames) {
  // Blanks at both ends are dropped, so "  Radio Paradise\t" gives "Radio Paradise", while inner
  // spaces and letter case stay as typed. A host without a scheme, or a bare "http:", counts as a
  // name and not as a broken address.
  const GoodCase cases[] = {
      {"https://ice1.example.com/groove-128-mp3", Kind::address,
       "https://ice1.example.com/groove-128-mp3"},
      {"http://radio.example.com:8000/listen.pls?sid=1", Kind::address,
       "http://radio.example.com:8000/listen.pls?sid=1"},
      {"HTTPS://Radio.Example.COM/", Kind::address, "HTTPS://Radio.Example.COM/"},
      {"  http://stream.test:8000/live \n", Kind::address, "http://stream.test:8000/live"},
      {"http://[::1]:8000/", Kind::address, "http://[::1]:8000/"},
      {"Groove Salad", Kind::name, "Groove Salad"},
      {"  Radio Paradise\t", Kind::name, "Radio Paradise"},
      {"\xe7\x94\xb5\xe5\x8f\xb0", Kind::name, "\xe7\x94\xb5\xe5\x8f\xb0"},  // 电台
      {"radio.example.com", Kind::name, "radio.example.com"},
      {"http:", Kind::name, "http:"},
  };
  for (const GoodCase& c : cases) {
    const auto parsed = parse_station(c.value);
    const auto* setting = std::get_if<StationSetting>(&parsed);
    // The streamed std::get runs only when the assertion fails, that is when the variant holds the
    // Text; on success it would throw.
    ASSERT_TRUE(setting) << '"' << c.value << "\": " << std::get<Text>(parsed);
    EXPECT_EQ(setting->kind, c.kind) << '"' << c.value << '"';
    EXPECT_EQ(setting->value, c.named) << '"' << c.value << '"';
  }
}

struct BadCase {
  const char* value;
  const char* problem;  // a part of what is wrong
};

TEST(ParseStation, SaysWhatIsWrongWithTheRest) {
  // Input made only of blanks is trimmed to nothing and reads as empty, but a newline between two
  // words survives the trimming and is refused as a control character.
  const BadCase cases[] = {
      {"ftp://files.example.com/radio.mp3", "ftp: is not an http: or https: address"},
      {"rtsp://stream.example.com/", "rtsp: is not an http: or https: address"},
      {"://radio.example.com", "is not an http: or https: address"},
      {"http://radio example.com/", "spaces or control characters"},
      {"http://radio.example.com/a b", "spaces or control characters"},
      {"http:///live", "has no host"},
      {"http://user@radio.example.com/", "user name"},
      {"http://radio_example.com/", "not a host name"},
      {"http://radio.example.com:99999/", "outside 1-65535"},
      {"", "is empty"},
      {" \t\r\n", "is empty"},
      {"Groove\x01Salad", "control characters"},
      {"Groove\nSalad", "control characters"},
      {"Groove\x7f", "control characters"},
      {"caf\xe9", "not UTF-8"},
      {"\xed\xa0\x80", "not UTF-8"},  // a surrogate
      {"\xc0\xaf", "not UTF-8"},      // an overlong '/'
  };
  for (const BadCase& c : cases) {
    const auto parsed = parse_station(c.value);
    const auto* problem = std::get_if<Text>(&parsed);
    ASSERT_TRUE(problem) << '"' << c.value << "\" was taken";
    EXPECT_THAT(*problem, HasSubstr(c.problem)) << '"' << c.value << '"';
  }
}

}  // namespace
}  // namespace velumo

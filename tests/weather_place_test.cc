/*
 * Table tests of parse_place, which answers a variant: a PlaceSetting when the text is usable, or
 * a Text saying what is wrong. A usable value gives either coordinates with an empty name or a
 * name without coordinates, so the tests check both halves. Text made of digits, signs and points
 * is held to the LAT,LON form and fails when it misses it, while other letters turn the same text
 * into a name.
 */
#include "weather/place.h"

#include <gtest/gtest.h>

namespace velumo::weather {
namespace {

struct CoordinatesCase {
  const char* value;
  double latitude;
  double longitude;
};

TEST(PlaceSetting, LatitudeCommaLongitudeIsCoordinates) {
  const CoordinatesCase cases[] = {
      {"52.52,13.41", 52.52, 13.41},
      {" -33.9 , 151.2 ", -33.9, 151.2},
      {"+40,-74", 40, -74},
      {"90,180", 90, 180},
      {"-90,-180", -90, -180},
      {"0,0", 0, 0},
      {".5,5.", 0.5, 5},
      {"1.23456789,-0.000001", 1.23456789, -0.000001},
  };
  for (const CoordinatesCase& c : cases) {
    SCOPED_TRACE(c.value);
    const auto parsed = parse_place(c.value);
    // The streamed std::get<Text> is evaluated only when the assertion fails, so it doesn't throw
    // on a variant that holds a PlaceSetting.
    ASSERT_TRUE(std::holds_alternative<PlaceSetting>(parsed)) << std::get<Text>(parsed);
    const PlaceSetting& place = std::get<PlaceSetting>(parsed);
    // Has to be fatal: the next lines dereference the optional.
    ASSERT_TRUE(place.coordinates);
    EXPECT_DOUBLE_EQ(place.coordinates->latitude, c.latitude);
    EXPECT_DOUBLE_EQ(place.coordinates->longitude, c.longitude);
    EXPECT_EQ(place.name, "");
  }
}

TEST(PlaceSetting, NumbersBeyondADoubleAreTooLargeOrZero) {
  // 1 and 400 zeros is 10^400, past the largest double of about 1.8 * 10^308. The message must
  // quote the digits as typed, not an infinity.
  const Text huge = "1" + Text(400, '0');
  EXPECT_EQ(std::get<Text>(parse_place(huge + ",0")), "latitude " + huge + " is outside -90 to 90");
  EXPECT_EQ(std::get<Text>(parse_place("0,-" + huge)),
            "longitude -" + huge + " is outside -180 to 180");
  // This is 10^-401, below the smallest positive double of about 4.9 * 10^-324. Underflow is no
  // error: the latitude becomes 0, which is in range.
  const auto tiny = parse_place("0." + Text(400, '0') + "1,1");
  ASSERT_TRUE(std::holds_alternative<PlaceSetting>(tiny));
  EXPECT_EQ(std::get<PlaceSetting>(tiny).coordinates->latitude, 0);
}

TEST(PlaceSetting, AnyOtherTextIsANameWithoutTheSpacesAround) {
  const std::pair<const char*, const char*> cases[] = {
      {"Paris, France", "Paris, France"},
      {"Berlin", "Berlin"},
      {"  北京 ", "北京"},
      {"São Paulo", "São Paulo"},
      {"Nan", "Nan"},      // a town in Thailand
      {"1e5,3", "1e5,3"},  // no exponents: a letter makes a name
      {"52.52,13.41 Berlin", "52.52,13.41 Berlin"},
      {"10 Downing Street", "10 Downing Street"},
      {"<img src=x onerror=alert(1)>", "<img src=x onerror=alert(1)>"},
  };
  for (const auto& [value, name] : cases) {
    const auto parsed = parse_place(value);
    ASSERT_TRUE(std::holds_alternative<PlaceSetting>(parsed)) << value;
    EXPECT_EQ(std::get<PlaceSetting>(parsed).name, name);
    EXPECT_FALSE(std::get<PlaceSetting>(parsed).coordinates) << value;
  }
}

TEST(PlaceSetting, SaysWhatIsWrongWithAValueThatIsNeither) {
  const std::pair<const char*, const char*> cases[] = {
      {"91,0", "latitude 91 is outside -90 to 90"},
      {"-90.0001,0", "latitude -90.0001 is outside -90 to 90"},
      {"0, 180.5", "longitude 180.5 is outside -180 to 180"},
      {"0,-181", "longitude -181 is outside -180 to 180"},
      {"nan,0", "latitude nan is not a finite number"},
      {"0,-Infinity", "longitude -Infinity is not a finite number"},
      {"52.52", "is not LAT,LON in decimal degrees"},
      {"52.52 13.41", "is not LAT,LON in decimal degrees"},
      {"52.52,13.41,7", "is not LAT,LON in decimal degrees"},
      {"52,52,13,41", "is not LAT,LON in decimal degrees"},
      {"1.2.3,4", "is not LAT,LON in decimal degrees"},
      {"+-5,4", "is not LAT,LON in decimal degrees"},
      {"5-,4", "is not LAT,LON in decimal degrees"},
      {"., .", "is not LAT,LON in decimal degrees"},
      {",", "is not LAT,LON in decimal degrees"},
      {"52.52,", "is not LAT,LON in decimal degrees"},
      {"1 2,3", "is not LAT,LON in decimal degrees"},
      {"10115", "is not LAT,LON in decimal degrees"},
      {"", "is empty"},
      {"   ", "is empty"},
      {"Berlin\n", "has control characters"},
      {"Ber\tlin", "has control characters"},
      {"Berlin\x7f", "has control characters"},
      {"Berlin\xc2\x85", "has control characters"},  // U+0085, next line
      {"Berl\xe9n", "is not UTF-8 text"},
      {"\xed\xa0\x80", "is not UTF-8 text"},  // a surrogate
  };
  for (const auto& [value, problem] : cases) {
    const auto parsed = parse_place(value);
    ASSERT_TRUE(std::holds_alternative<Text>(parsed)) << value;
    // Looks for a part of the message, so the wording around it is free; the numbers in it must
    // still appear as they were typed.
    EXPECT_NE(std::get<Text>(parsed).find(problem), Text::npos) << std::get<Text>(parsed);
  }
  // The length is given because a plain literal would end at the NUL and pass "Ber", a valid name.
  // All 7 bytes must reach the parser.
  EXPECT_EQ(std::get<Text>(parse_place(std::string("Ber\0lin", 7))), "has control characters");
}

}  // namespace
}  // namespace velumo::weather

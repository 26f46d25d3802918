/*
 * Checks how read_geocoder sorts the service's answer to a place search into one of three
 * outcomes: a place, not found, or a problem. The tests pass literal JSON bodies, two of them
 * shared as constants, and check that the other two outcomes stay unset. Keeping not found apart
 * from a problem matters to the caller, because the first is a valid answer about the name and the
 * second says that the answer could not be used.
 */
#include "weather/geocoder_reader.h"

#include <gtest/gtest.h>

namespace velumo::weather {
namespace {

// Answers of the documented form.
constexpr TextView kBerlin =
    R"({"results":[{"id":2950159,"name":"Berlin","latitude":52.52437,"longitude":13.41053,)"
    R"("elevation":74.0,"feature_code":"PPLC","country_code":"DE","admin1_id":2950157,)"
    R"("timezone":"Europe/Berlin","population":3426354,"postcodes":["10967","13347"],)"
    R"("country_id":2921044,"country":"Deutschland","admin1":"Berlin"}],"generationtime_ms":0.9})";
// Has no results key at all. That counts as not found, whereas a results key holding null is a
// problem.
constexpr TextView kNothing = R"({"generationtime_ms":0.09})";

TEST(GeocoderReader, TheFirstResult) {
  const GeocoderRead read = read_geocoder(kBerlin);
  ASSERT_TRUE(read.place) << read.problem;
  EXPECT_FALSE(read.not_found);
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.place->name, "Berlin");
  EXPECT_EQ(read.place->admin1, "Berlin");
  EXPECT_EQ(read.place->country, "Deutschland");
  EXPECT_EQ(read.place->country_code, "DE");
  EXPECT_EQ(read.place->coordinates.latitude, 52.52437);
  EXPECT_EQ(read.place->coordinates.longitude, 13.41053);
  EXPECT_EQ(read.place->timezone, "Europe/Berlin");
}

TEST(GeocoderReader, LeftOutNamePartsAreEmpty) {
  // Only the name and the coordinates are given in the first result, so the remaining parts come
  // back as empty strings without a problem. The second result must not affect the place.
  const GeocoderRead read =
      read_geocoder(R"({"results":[{"name":"北京","latitude":39.9075,"longitude":116.39723},)"
                    R"({"name":"Other","latitude":1,"longitude":2}]})");
  ASSERT_TRUE(read.place) << read.problem;
  EXPECT_EQ(read.place->name, "北京");
  EXPECT_EQ(read.place->admin1, "");
  EXPECT_EQ(read.place->country, "");
  EXPECT_EQ(read.place->timezone, "");
}

TEST(GeocoderReader, NoResultsIsNotFound) {
  // An absent list and an empty one mean the same. Both elements need the type TextView, or the
  // loop could not deduce one type for the braced list.
  for (TextView body : {kNothing, TextView(R"({"results":[],"generationtime_ms":0.1})")}) {
    const GeocoderRead read = read_geocoder(body);
    EXPECT_FALSE(read.place);
    EXPECT_TRUE(read.not_found) << body;
    EXPECT_EQ(read.problem, "");
  }
}

TEST(GeocoderReader, AnErrorOrABadAnswerIsAProblem) {
  // Problems name the field by its path from the top, with results[0] for the first result. An
  // optional part may be absent but not of the wrong type: country as 7 fails the whole read. The
  // coordinates are checked for range as well as type, so a latitude of 91 gives no place. Unlike
  // a missing result, none of these may set not_found.
  const std::pair<Text, const char*> cases[] = {
      {R"({"error":true,"reason":"Parameter count must be between 1 and 100."})",
       "the service says: Parameter count must be between 1 and 100."},
      {R"({"reason":"Parameter count must be between 1 and 100.","error":true})",
       "the service says: Parameter count must be between 1 and 100."},
      {"", "the answer is not JSON as a whole"},
      {"<html>", "the answer is not JSON as a whole"},
      {Text(kBerlin).substr(0, 60), "the answer is not JSON as a whole"},
      {Text(kBerlin) + "Unexpected error while streaming data: x",
       "the answer is not JSON as a whole"},
      {"[]", "the answer is not an object"},
      {R"({"results":{}})", "results is not an array"},
      {R"({"results":null})", "results is null"},
      {R"({"results":[7]})", "results[0] is not an object"},
      {R"({"results":[{"latitude":1,"longitude":2}]})", "results[0].name is missing"},
      // What a fuzz run found: the empty name, read as a place.
      {R"({"results":[{"name":"","latitude":52.7,"longitude":4}]})", "results[0].name is empty"},
      {R"({"results":[{"name":"X","latitude":"52.5","longitude":2}]})",
       "results[0].latitude is not a number"},
      {R"({"results":[{"name":"X","latitude":1}]})", "results[0].longitude is missing"},
      {R"({"results":[{"name":"X","latitude":1,"longitude":2,"country":7}]})",
       "results[0].country is not a string"},
      {R"({"results":[{"name":"X","latitude":91,"longitude":2}]})",
       "results[0] lies outside the earth's coordinates"},
  };
  for (const auto& [body, problem] : cases) {
    const GeocoderRead read = read_geocoder(body);
    EXPECT_FALSE(read.place) << body;
    EXPECT_FALSE(read.not_found) << body;
    EXPECT_EQ(read.problem, problem) << body;
  }
}

}  // namespace
}  // namespace velumo::weather

// The program as the Debian package installs it, unpacked from the package:
// the launcher on PATH starts the program in libexec, which finds its
// pictures beside itself and plays the pages of local servers.
#include "tests/support/velumo_fixture.h"

namespace velumo {
namespace {

using namespace velumo::testing;

TEST_F(VelumoTest, PackagedProgramShowsTheSceneFromItsInstalledPictures) {
  weather->serve(kWeatherPath, {.body = weather_page("\u96ea")});  // 雪: snowy.jpg
  start();
  EXPECT_TRUE(backdrop_becomes("snowy", kSceneWithin)) << "shows: " << backdrop() << "\n"
                                                       << velumo->stderr_text();
  EXPECT_EQ(close(), 0);
}

TEST_F(RadioTest, PackagedProgramPlaysTheRadio) {
  serve_radio("tone.ogg", "audio/ogg");
  start();
  EXPECT_TRUE(heard_within(8s)) << "no sound; RMS " << sink->recent_rms() << "\n"
                                << velumo->stderr_text();
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace velumo

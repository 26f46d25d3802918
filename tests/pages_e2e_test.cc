// Pages by address and the radio switched off, end to end: the address given
// is the page loaded, an https: page is loaded when its certificate is
// trusted and refused when it is not, and with the radio off its host hears
// nothing.
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/rules/load_retry.h"
#include "tests/support/https_server.h"
#include "tests/support/velumo_fixture.h"

namespace velumo {
namespace {

using ::testing::HasSubstr;
using namespace velumo::testing;

void write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST_F(VelumoTest, RadioOffInTheSettingsFileLoadsNoRadioPage) {
  weather->serve(kWeatherPath, {.body = weather_page(kSunny)});
  write(config.file("velumo/velumo.conf"), "[Velumo]\nradio=off\n");
  start();
  // The weather page was loaded and read: the radio page, loaded in the
  // same step, would have been asked for by now.
  ASSERT_TRUE(backdrop_becomes("sunny", kSceneWithin)) << backdrop();
  EXPECT_EQ(radio->requests("/"), 0);
  EXPECT_EQ(close(), 0);
}

TEST_F(VelumoTest, PagesAtAPathOnTheCommandLineAreTheOnesLoaded) {
  weather->serve(kWeatherPath, {.body = weather_page(kSunny)});
  weather->serve("/widgets/city.html", {.body = weather_page("\u96ea")});  // 雪
  radio->serve("/stations/seven", {.body = "<html><body>station seven</body></html>"});
  start(kProgram, {"--weather-page", weather->url("/widgets/city.html?day=1"), "--radio-page",
                   radio->url("/stations/seven")});
  EXPECT_TRUE(backdrop_becomes("snowy", kSceneWithin)) << backdrop();
  EXPECT_TRUE(pump_until([&] { return radio->requests("/stations/seven") > 0; }));
  EXPECT_EQ(weather->requests(kWeatherPath), 0);
  EXPECT_EQ(radio->requests("/"), 0);
  EXPECT_EQ(close(), 0);
}

// Certificates the test makes for 127.0.0.1: one signed by a test authority
// of its own (ca.pem), and one signed by itself.
class HttpsPagesTest : public VelumoTest {
 protected:
  void SetUp() override {
    VelumoTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_THROW(make_test_certificates(certs.path().string()));
    weather->serve(kWeatherPath, {.body = weather_page(kSunny)});
  }

  TempDir certs;
};

TEST_F(HttpsPagesTest, APageWhoseCertificateIsNotTrustedIsRefusedWithOneLineAndTriedAgain) {
  const std::string d = certs.path().string();
  HttpsServer server(d + "/self.pem", d + "/self.key", weather_page("\u96ea"));
  const std::string url = server.url("/widget");
  start(kProgram, {"--weather-page", url});
  const std::string line = "velumo: loading " + url +
                           ": refused its certificate: it is signed by an authority the system "
                           "does not trust; trying again every 3 s\n";
  EXPECT_TRUE(pump_until([&] { return velumo->stderr_text().find(line) != std::string::npos; },
                         kSceneWithin))
      << velumo->stderr_text();
  // Tried again every 3 s, the same reason said once, and nothing else.
  pump_for(2 * LoadRetry::kInterval);
  const std::string said = velumo->stderr_text();
  EXPECT_EQ(said.find(line), said.rfind(line)) << said;
  EXPECT_EQ(said.find("velumo: loading " + url + ": Operation"), std::string::npos) << said;
  EXPECT_EQ(server.requests(), 0) << "the page was asked for over a connection not trusted";
  EXPECT_EQ(backdrop(), "default_backdrop");
  EXPECT_EQ(close(), 0);
}

// The test's authority is trusted for Velumo alone: the engine trusts the
// system's store (GnuTLS's compiled-in /etc/ssl/certs/ca-certificates.crt,
// with no variable to point elsewhere), so Velumo runs in a mount namespace
// of its own where that file is the test's authority. The store itself is not
// touched; the process keeps its id (unshare and the shell exec it).
TEST_F(HttpsPagesTest, APageWhoseCertificateTheSystemTrustsIsLoaded) {
  const std::string d = certs.path().string();
  HttpsServer server(d + "/site.pem", d + "/site.key", weather_page("\u96ea"));
  hosts_on_command_line = false;  // the arguments are unshare's first
  std::vector<std::string> arguments{"--mount", "--propagation", "private"};
  if (geteuid() != 0) arguments.insert(arguments.begin(), "--map-root-user");
  for (const std::string& argument :
       {std::string("sh"), std::string("-c"),
        "mount --bind " + d + "/ca.pem /etc/ssl/certs/ca-certificates.crt && exec \"$0\" \"$@\"",
        kProgram, std::string("--weather-page"), server.url("/widget"),
        "--radio-host=" + radio->host()})
    arguments.push_back(argument);
  start("/usr/bin/unshare", arguments);
  EXPECT_TRUE(backdrop_becomes("snowy", kSceneWithin))
      << backdrop() << "\n" << velumo->stderr_text();
  EXPECT_GT(server.requests(), 0);
  EXPECT_EQ(velumo->stderr_text().find("certificate"), std::string::npos) << velumo->stderr_text();
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace velumo

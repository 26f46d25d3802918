// Pages by address and the radio switched off, end to end: the address given
// is the page loaded, an https: page is loaded when its certificate is
// trusted and refused when it is not, and with the radio off its host hears
// nothing.
#include <libsoup/soup.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/rules/load_retry.h"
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

// An HTTPS server on 127.0.0.1 at a port the system picks, with the
// certificate and key in `cert` and `key` (PEM files).
class HttpsServer {
 public:
  HttpsServer(const std::string& cert, const std::string& key, std::string body)
      : body_(std::move(body)) {
    GError* error = nullptr;
    certificate_.reset(g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &error));
    if (!certificate_) throw std::runtime_error(error ? error->message : "no certificate");
    server_.reset(SOUP_SERVER(
        g_object_new(SOUP_TYPE_SERVER, "tls-certificate", certificate_.get(), nullptr)));
    soup_server_add_handler(server_.get(), nullptr, on_request, this, nullptr);
    glib::GObjectPtr<GInetAddress> loopback(
        glib::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4)));
    glib::GObjectPtr<GSocketAddress> address(
        glib::adopt(g_inet_socket_address_new(loopback.get(), 0)));
    if (!soup_server_listen(server_.get(), address.get(), SOUP_SERVER_LISTEN_HTTPS, &error))
      throw std::runtime_error(error ? error->message : "cannot listen");
    GSList* uris = soup_server_get_uris(server_.get());
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~HttpsServer() { soup_server_disconnect(server_.get()); }

  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  int requests() const { return requests_; }

 private:
  static void on_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*,
                         gpointer data) {
    auto* self = static_cast<HttpsServer*>(data);
    ++self->requests_;
    soup_server_message_set_status(message, 200, nullptr);
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY,
                                     self->body_.data(), self->body_.size());
  }

  std::string body_;
  glib::GObjectPtr<GTlsCertificate> certificate_;
  glib::GObjectPtr<SoupServer> server_;
  int port_ = 0;
  int requests_ = 0;
};

// Runs `command` through the shell; true when it succeeds.
bool run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

// Certificates the test makes for 127.0.0.1: one signed by a test authority
// of its own (ca.pem), and one signed by itself.
class HttpsPagesTest : public VelumoTest {
 protected:
  void SetUp() override {
    VelumoTest::SetUp();
    if (IsSkipped()) return;
    const std::string d = certs.path().string();
    ASSERT_TRUE(run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Velumo-test-CA "
                    "-keyout " + d + "/ca.key -out " + d + "/ca.pem"));
    ASSERT_TRUE(run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + d +
                    "/site.key -out " + d + "/site.csr"));
    write(d + "/san.ext", "subjectAltName=IP:127.0.0.1\n");
    ASSERT_TRUE(run("openssl x509 -req -days 2 -in " + d + "/site.csr -CA " + d + "/ca.pem -CAkey " +
                    d + "/ca.key -CAcreateserial -extfile " + d + "/san.ext -out " + d +
                    "/site.pem"));
    ASSERT_TRUE(run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                    "-addext subjectAltName=IP:127.0.0.1 -keyout " + d + "/self.key -out " + d +
                    "/self.pem"));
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

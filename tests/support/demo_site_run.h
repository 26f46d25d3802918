// The demo site as its own process, on ports the system picks: the addresses
// it prints first say which.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/gui_support.h"
#include "tests/support/program.h"

namespace velumo::testing {

class DemoSiteRun {
 public:
  /// Starts the site with `arguments` and waits until it says where it
  /// serves; a site that ends instead fails the test.
  explicit DemoSiteRun(const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> all{"--weather-port", "0", "--radio-port", "0"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    site_.emplace(VELUMO_DEMO_SITE, std::vector<std::string>{}, all, out_.file("stdout"));
    const bool said = pump_until([&] {
      weather_ = host_of("weather page at ");
      radio_ = host_of("radio page at ");
      return (!weather_.empty() && !radio_.empty()) || !site_->running();
    });
    EXPECT_TRUE(said && site_->running()) << site_->stderr_text();
  }

  /// "127.0.0.1:PORT" of the weather page, and of the radio page.
  const std::string& weather_host() const { return weather_; }
  const std::string& radio_host() const { return radio_; }
  int weather_port() const { return port_of(weather_); }
  int radio_port() const { return port_of(radio_); }
  Program& program() { return *site_; }

 private:
  // The host of the address printed after `label`, or "" before it is.
  std::string host_of(const std::string& label) const {
    std::ifstream in(out_.file("stdout"));
    for (std::string line; std::getline(in, line);) {
      const auto at = line.find(label + "http://");
      if (at == std::string::npos) continue;
      const std::string rest = line.substr(at + label.size() + 7);
      return rest.substr(0, rest.find('/'));
    }
    return "";
  }
  static int port_of(const std::string& host) {
    return host.empty() ? 0 : std::stoi(host.substr(host.rfind(':') + 1));
  }

  TempDir out_;
  std::optional<Program> site_;
  std::string weather_, radio_;
};

}  // namespace velumo::testing

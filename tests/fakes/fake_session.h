// A session that records what was asked of it, with a settings file in memory.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/session.h"

namespace velumo::testing {

class FakeSession : public Session {
 public:
  static constexpr TextView kPath = "/home/u/.config/velumo/velumo.conf";

  Text settings_path() override { return Text(kPath); }
  std::optional<Text> read_settings() override {
    calls.push_back("read_settings()");
    if (read_error) throw Error(Text(kPath), *read_error);
    return file;
  }
  AutostartChange set_autostart(bool on) override {
    calls.push_back(on ? "set_autostart(on)" : "set_autostart(off)");
    if (autostart_error) throw Error("/home/u/.config/autostart/velumo.desktop", *autostart_error);
    const bool was_on = autostart;
    autostart = on;
    return {"/home/u/.config/autostart/velumo.desktop", was_on};
  }

  std::optional<Text> file;  ///< the settings file's text; none: no file
  std::optional<Text> read_error;
  std::optional<Text> autostart_error;
  bool autostart = false;
  std::vector<std::string> calls;
};

}  // namespace velumo::testing

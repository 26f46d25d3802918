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

  Text time_zone() override { return zone; }
  Text messages_locale() override { return messages; }
  Text measurement_locale() override { return measurement; }
  Text cache_path() override { return "/home/u/.cache/velumo/forecast.json"; }
  std::optional<Text> read_cache() override { return cache; }
  void write_cache(TextView text) override {
    calls.push_back("write_cache()");
    cache = Text(text);
  }

  std::optional<Text> file;  ///< the settings file's text; none: no file
  Text zone;                 ///< the time zone as the system names it
  Text messages;             ///< the messages' locale
  Text measurement;          ///< the measurement's locale
  std::optional<Text> cache;  ///< the cache file's text; none: no file
  std::optional<Text> read_error;
  std::optional<Text> autostart_error;
  bool autostart = false;
  std::vector<std::string> calls;
};

}  // namespace velumo::testing

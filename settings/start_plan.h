// Start-up: what the command line, the session's settings file and the
// build's hosts together ask for.
//
// It handles: whether to open the window and on which pages, or what to say
// and with which status to end; the lines a second start says.
// It does not handle: where the settings file lives, reading it, or what
// autostart means on a platform. The `Session` port supplies those.
#pragma once

#include <span>

#include "platform/session.h"
#include "platform/text.h"
#include "settings/precedence.h"
#include "settings/station_setting.h"
#include "weather/weather_settings.h"
#include "widget/layout.h"

namespace velumo {

/// What start-up decided.
struct Start {
  bool run = false;  ///< open the window on `pages`
  int status = 0;    ///< the exit status when not
  PageAddresses pages{};  ///< the radio's empty with the radio off
  /// The station that kStationPage plays, when pages.radio is that page.
  std::optional<StationSetting> station{};
  Text station_directory{};  ///< the one directory server to ask, "" to find them
  weather::WeatherSettings weather{};  ///< for Velumo's own weather page
  Text out{};  ///< for stdout
  Text err{};  ///< for stderr
};

/// Decides from the command line, the session's settings file and the
/// built-in hosts whether to open the window and on which hosts, or what to
/// say and with which status to end: 0 after --help, --version and
/// --autostart, 1 when autostart fails, 2 on bad input.
Start plan_start(std::span<const TextView> arguments, Session& session, const Hosts& built_in,
                 TextView version);

/// The forecast service's and the geocoder's addresses when none is set.
inline constexpr TextView kForecastService = weather::kForecastBase;
inline constexpr TextView kGeocodingService = weather::kGeocoderBase;

/// What a second start looks for and says, for the port's one-instance code.
SecondStart second_start();

}  // namespace velumo

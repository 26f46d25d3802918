// Which source names each page: the command line, else the settings file,
// else the build's hosts.
//
// It handles: for each page, the first source that names its host or its
// whole address (for the radio also a station) decides; whether the radio
// plays; which station directory server a name is looked up on.
// It does not handle: a source that names one page both ways (options.h
// refuses that while reading it).
#pragma once

#include "platform/text.h"
#include "settings/options.h"
#include "widget/layout.h"

namespace velumo {

/// The hosts of the two pages, each "name" or "name:port", and the station
/// the radio plays when no source names the radio and the build names no
/// radio host. The weather's host is empty for Velumo's own weather page.
struct Hosts {
  Text weather;
  Text radio;
  Text station{};
};

/// Velumo's own radio page, which plays the station that a source named.
inline constexpr TextView kStationPage = "velumo://radio/";

/// Each page's address from the command line, else from the settings file,
/// else the built-in host's designed address: from the first of them that
/// names the page's host or its address; Velumo's own weather page when none
/// does and the build names no weather host. The radio's address is empty
/// when the first source that says so turns the radio off. A station that
/// decides is played by kStationPage.
PageAddresses choose_pages(const Choice& command_line, const Choice& file, const Hosts& built_in);

/// The station of the first source that names the radio, when it names it by
/// a station (the built-in station when no source names it); else nothing.
std::optional<Text> choose_station(const Choice& command_line, const Choice& file,
                                   const Hosts& built_in);

/// The station directory server the command line, else the file, gives; "" for none.
Text choose_station_directory(const Choice& command_line, const Choice& file);

}  // namespace velumo

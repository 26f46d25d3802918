// Which source names each page: the command line, else the settings file,
// else the build's hosts.
//
// It handles: for each page, the first source that names its host or its
// whole address decides; whether the radio plays.
// It does not handle: a source that names one page both ways (options.h
// refuses that while reading it).
#pragma once

#include "platform/text.h"
#include "settings/options.h"
#include "widget/layout.h"

namespace velumo {

/// The hosts of the two pages, each "name" or "name:port".
struct Hosts {
  Text weather;
  Text radio;
};

/// Each page's address from the command line, else from the settings file,
/// else the built-in host's designed address: from the first of them that
/// names the page's host or its address. The radio's address is empty when
/// the first source that says so turns the radio off.
PageAddresses choose_pages(const Choice& command_line, const Choice& file, const Hosts& built_in);

}  // namespace velumo

// The page that plays a station: a minimal HTML document that the hidden
// radio view loads in place of a station's own page.
//
// It handles: playing the station's streams in order, each next one when
// the one before fails (to load, or later while it plays); naming the
// station to the desktop's media controls; telling which stream it is on, in
// the `data-stream` attribute of its <audio> element (the index in
// `streams`, or their number once the last has failed), and reading that
// mark back from the page's markup; and escaping every outside text for
// where it goes.
// It does not handle: reading playlists, finding the station, or bringing
// the radio back after all streams failed (the radio watch reloads the page).
// The page fetches nothing but the streams: its content security policy lets
// it load media from http: and https: addresses and nothing else.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/text.h"
#include "radio/playlist.h"

namespace velumo {

/// The document, in UTF-8, that plays `streams` (http: or https: addresses,
/// the first first) of the station named `station_name`.
Text radio_page(TextView station_name, const std::vector<StationEntry>& streams);

/// The stream that the page whose markup (an element's inner markup, as
/// either engine writes it) is `markup` marks as the one it is on: the
/// `data-stream` of its first <audio> element; nothing when the markup holds
/// no such mark.
std::optional<std::size_t> marked_stream(TextView markup);

}  // namespace velumo

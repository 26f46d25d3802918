// Playlist files: the PLS and M3U files through which stations name their
// streams, told apart from the streams themselves.
//
// It handles: PLS ([playlist] with FileN/TitleN/LengthN, keys in any case,
// entries in the order of N), M3U and extended M3U (#EXTM3U, #EXTINF titles),
// HLS playlists (media or master, recognised and played as a stream), any
// line ends, a UTF-8 byte order mark, relative entries, and whether an answer
// is worth reading as a playlist by its content type and address.
// Each entry is an absolute http: or https: address; others are left out.
// Titles come out as one line of valid UTF-8.
// It does not handle: fetching, following a playlist that names another
// playlist, XML playlists (XSPF, ASX), or the segments of an HLS playlist.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/text.h"

namespace velumo {

/// One stream a playlist names.
struct StationEntry {
  Text address;  ///< absolute, http: or https:
  Text title;    ///< "" when the playlist gives none
  friend bool operator==(const StationEntry&, const StationEntry&) = default;
};

enum class PlaylistKind {
  pls,
  m3u,
  hls_stream,      ///< an HLS playlist: play its own address as a stream
  not_a_playlist,  ///< a web page, JSON, binary data, ...
};

/// What a playlist file holds.
struct PlaylistRead {
  PlaylistKind kind = PlaylistKind::not_a_playlist;
  std::vector<StationEntry> entries;  ///< in the playlist's order
  Text problem;  ///< "" when there is at least one entry or it is HLS; else a few words
};

/// The most entries read from one playlist; the rest are left out.
inline constexpr std::size_t kMaxPlaylistEntries = 1000;

/// Reads `body`, an answer that came with `content_type` from `address`.
/// Relative entries are resolved against `address`, and dropped when it is
/// "". The content type and the address only decide for a plain list whose
/// lines hold no absolute address; the body decides otherwise.
PlaylistRead read_playlist(TextView body, TextView content_type = "", TextView address = "");

/// Whether an answer with `content_type` from `address` is to be read as a
/// playlist before playing (PLS and M3U types, .pls, .m3u and .m3u8 addresses,
/// whose body says whether it is HLS), rather than played as a stream (audio
/// types, application/vnd.apple.mpegurl). A known content type decides before
/// the address.
bool looks_like_playlist(TextView content_type, TextView address);

}  // namespace velumo

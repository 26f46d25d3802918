#include "radio/playlist.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/rules/translate.h"
#include "platform/rules/url_policy.h"
#include "radio/text_tools.h"
#include "settings/address_check.h"

namespace velumo {
namespace {

using namespace radio_text;

constexpr TextView kBom = "\xef\xbb\xbf";

/// The tags that make an M3U file an HLS playlist, media or master.
constexpr TextView kHlsTags[] = {"#EXT-X-TARGETDURATION", "#EXT-X-MEDIA-SEQUENCE",
                                 "#EXT-X-STREAM-INF"};

/// What a content type says; types not in it leave it to the address.
struct TypeRule {
  TextView type;
  bool playlist;
};
constexpr TypeRule kTypes[] = {
    {"audio/x-scpls", true},
    {"audio/scpls", true},
    {"audio/x-mpegurl", true},
    {"audio/mpegurl", true},
    {"application/x-mpegurl", true},  // M3U or HLS: the body says
    {"application/vnd.apple.mpegurl", false},
};
/// Content types of streams, by their start.
constexpr TextView kStreamTypes[] = {"audio/", "video/", "application/ogg"};
/// The endings of playlist addresses.
constexpr TextView kPlaylistEndings[] = {".pls", ".m3u", ".m3u8"};

/// Calls `take` with each line of `text`, without its end (CR LF, LF or a
/// lone CR), while it returns true.
template <typename Take>
void for_each_line(TextView text, Take take) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == TextView::npos) end = text.size();
    if (!take(text.substr(start, end - start))) return;
    start = end;
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
  }
}

TextView first_line(TextView text) { return text.substr(0, text.find_first_of("\r\n")); }

/// Whether `text` starts as no text file does: with a NUL byte or with more
/// than a few other control characters (tab, line ends, form feed and the DOS
/// end of file aside) in its first 4 KiB.
bool is_binary(TextView text) {
  const TextView start = text.substr(0, 4096);
  const auto odd = std::ranges::count_if(start, [](char c) {
    return is_control(c) && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\x1a';
  });
  return start.find('\0') != TextView::npos || odd > static_cast<long>(start.size() / 100) + 1;
}

/// The path of `address` (without its query and fragment), in lower case.
Text path_of(TextView address) {
  const std::size_t scheme_end = address.find("://");
  const std::size_t authority = scheme_end == TextView::npos ? 0 : scheme_end + 3;
  const std::size_t path =
      std::min(address.find('/', authority), address.find_first_of("?#", authority));
  if (path == TextView::npos || address[path] != '/') return "";
  Text lowered(address.substr(path, address.find_first_of("?#", path) - path));
  std::ranges::transform(lowered, lowered.begin(), lower);
  return lowered;
}

/// The path `path` (with any query after it) without "." and ".." segments.
Text without_dots(TextView path) {
  const std::size_t query = path.find_first_of("?#");
  const TextView rest = query == TextView::npos ? TextView() : path.substr(query);
  path = path.substr(0, query);
  std::vector<TextView> segments;
  bool ends_in_dir = false;
  std::size_t start = 1;  // after the leading '/'
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == TextView::npos) end = path.size();
    const TextView segment = path.substr(start, end - start);
    ends_in_dir = segment == "." || segment == "..";
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  Text out;
  for (TextView segment : segments) out.append("/").append(segment);
  if (out.empty() || ends_in_dir) out += '/';
  return out.append(rest);
}

/// `reference` as an absolute address, resolved against `base` when it is
/// relative; as it is when it has a scheme or `base` none.
Text resolved(TextView reference, TextView base) {
  const std::size_t separator = base.find("://");
  if (url_scheme(reference) || separator == TextView::npos) return Text(reference);
  base = base.substr(0, base.find('#'));
  const std::size_t path = base.find_first_of("/?", separator + 3);
  const Text origin(base.substr(0, path));
  if (reference.starts_with("//")) return Text(base.substr(0, separator + 1)).append(reference);
  if (reference.starts_with('/')) return origin + without_dots(reference);
  const TextView base_path = path == TextView::npos || base[path] == '?'
                                 ? "/"
                                 : base.substr(path, base.find('?', path) - path);
  if (reference.starts_with('?') || reference.starts_with('#')) {
    return origin + Text(base_path).append(reference);
  }
  return origin +
         without_dots(Text(base_path.substr(0, base_path.rfind('/') + 1)).append(reference));
}

/// Adds the entry at `address` with `title` to `read` when it is usable.
void add_entry(PlaylistRead& read, TextView address, TextView title, TextView base) {
  Text absolute = resolved(trimmed(address), base);
  if (!page_problem(absolute).empty()) return;
  read.entries.push_back({std::move(absolute), one_line(title)});
}

/// The number N of a key "wordN" (`word` in any case), or nothing.
std::optional<long> numbered(TextView key, TextView word) {
  if (!starts_with_nocase(key, word)) return std::nullopt;
  const TextView digits = key.substr(word.size());
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

PlaylistRead read_pls(TextView body, TextView base) {
  std::map<long, TextView> files, titles;
  const auto put = [](std::map<long, TextView>& into, long n, TextView value) {
    if (into.size() < kMaxPlaylistEntries || into.contains(n)) into[n] = value;
  };
  bool in_playlist = false;
  for_each_line(body, [&](TextView line) {
    line = trimmed(line);
    if (line.starts_with('[')) {
      in_playlist = equal_nocase(line, "[playlist]");
    } else if (const std::size_t equals = line.find('='); in_playlist && equals != TextView::npos) {
      const TextView key = trimmed(line.substr(0, equals));
      const TextView value = trimmed(line.substr(equals + 1));
      if (const auto n = numbered(key, "file")) put(files, *n, value);
      if (const auto n = numbered(key, "title")) put(titles, *n, value);
    }
    return true;
  });
  PlaylistRead read{PlaylistKind::pls, {}, {}};
  for (const auto& [n, file] : files) {
    const auto title = titles.find(n);
    add_entry(read, file, title == titles.end() ? TextView() : title->second, base);
  }
  if (read.entries.empty()) read.problem = tr("holds no stream");
  return read;
}

/// The title of an #EXTINF line: what follows the first comma outside quotes
/// (attributes such as tvg-name="a,b" may come before it).
TextView extinf_title(TextView line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ',' && !quoted) return trimmed(line.substr(i + 1));
  }
  return {};
}

PlaylistRead read_m3u(TextView body, TextView base) {
  PlaylistRead read{PlaylistKind::m3u, {}, {}};
  TextView title;
  for_each_line(body, [&](TextView line) {
    line = trimmed(line);
    if (line.empty()) return true;
    if (line.front() == '#') {
      if (starts_with_nocase(line, "#EXTINF:")) title = extinf_title(line);
      return true;
    }
    add_entry(read, line, title, base);
    title = {};
    return read.entries.size() < kMaxPlaylistEntries;
  });
  if (read.entries.empty()) read.problem = tr("holds no stream");
  return read;
}

/// Whether a line of `body` starts with one of the HLS tags.
bool is_hls(TextView body) {
  bool hls = false;
  for_each_line(body, [&](TextView line) {
    line = trimmed(line);
    hls = std::ranges::any_of(kHlsTags, [&](TextView tag) { return line.starts_with(tag); });
    return !hls;
  });
  return hls;
}

/// Whether a line of `body` that is no comment is an absolute stream address.
bool lists_addresses(TextView body) {
  bool found = false;
  for_each_line(body, [&](TextView line) {
    line = trimmed(line);
    found = !line.starts_with('#') && page_problem(line).empty();
    return !found;
  });
  return found;
}

PlaylistRead not_a_playlist(TextView problem) {
  return {PlaylistKind::not_a_playlist, {}, Text(problem)};
}

}  // namespace

PlaylistRead read_playlist(TextView body, TextView content_type, TextView address) {
  if (body.starts_with(kBom)) body.remove_prefix(kBom.size());
  body = trimmed(body);
  // TRANSLATORS: what is wrong with a playlist; the line names the playlist before it.
  if (body.empty()) return not_a_playlist(tr("is empty"));
  if (is_binary(body)) return not_a_playlist(tr("is not text"));
  if (equal_nocase(trimmed(first_line(body)), "[playlist]")) return read_pls(body, address);
  if (body.front() == '<') return not_a_playlist(tr("is a web page, not a playlist"));
  if (body.front() == '{' || body.front() == '[')
    return not_a_playlist(tr("is JSON, not a playlist"));
  if (is_hls(body)) return {PlaylistKind::hls_stream, {}, {}};
  if (body.starts_with("#EXTM3U") || looks_like_playlist(content_type, address) ||
      lists_addresses(body)) {
    return read_m3u(body, address);
  }
  return not_a_playlist(tr("is not a playlist"));
}

bool looks_like_playlist(TextView content_type, TextView address) {
  Text type(trimmed(content_type.substr(0, content_type.find(';'))));
  std::ranges::transform(type, type.begin(), lower);
  for (const TypeRule& rule : kTypes) {
    if (type == rule.type) return rule.playlist;
  }
  if (std::ranges::any_of(kStreamTypes, [&](TextView start) { return type.starts_with(start); })) {
    return false;
  }
  const Text path = path_of(address);
  return std::ranges::any_of(kPlaylistEndings, [&](TextView end) { return path.ends_with(end); });
}

}  // namespace velumo

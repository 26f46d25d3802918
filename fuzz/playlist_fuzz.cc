// A station's playlist as its server sent it: the input's first line is the
// answer's content type, its second the address it came from, the rest its
// body. What the reader gives goes on into the radio's page, where no
// outside text may make a tag of its own.
#include <algorithm>

#include "fuzz/fuzz_input.h"
#include "radio/playlist.h"
#include "radio/radio_page.h"
#include "settings/address_check.h"

namespace {

std::size_t count(std::string_view text, std::string_view part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++found;
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velumo;
  TextView rest = fuzz::text(data, size);
  auto line = [&rest] {
    const std::size_t end = rest.find('\n');
    const TextView first = rest.substr(0, end);
    rest = end == TextView::npos ? TextView() : rest.substr(end + 1);
    return first;
  };
  const TextView content_type = line();
  const TextView address = line();
  const PlaylistRead read = read_playlist(rest, content_type, address);
  looks_like_playlist(content_type, address);

  fuzz::expect(read.entries.size() <= kMaxPlaylistEntries, "a playlist's entries are capped");
  fuzz::expect(read.kind == PlaylistKind::hls_stream || !read.entries.empty() || !read.problem.empty(),
               "a playlist without streams says why");
  for (const StationEntry& entry : read.entries)
    fuzz::expect(page_problem(entry.address).empty(), "every stream is an http(s) address");
  if (read.entries.empty()) return 0;

  // The page of the streams has the tags of any page of that many streams.
  const TextView name = read.entries.front().title;
  const Text page = radio_page(name, read.entries);
  const std::vector<StationEntry> plain(read.entries.size(), {"http://radio.example/", "Radio"});
  const Text expected = radio_page("Radio", plain);
  for (TextView tag : {"<", "<source", "</script"})
    fuzz::expect(count(page, tag) == count(expected, tag), "no outside text makes a tag");
  return 0;
}

#include "radio/radio_page.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>

#include "radio/text_tools.h"

namespace velumo {
namespace {

/// The page's script, a function of the streams' addresses and the title,
/// called with them.
/// A <source> that fails to load sends the engine on to the next <source>;
/// the error of the stream under way (when the engine gives up on it while
/// it plays) sends the script on to the next address. Once the last one has
/// failed, the mark is the number of streams.
constexpr TextView kScript = R"((function (streams, title) {
  var audio = document.querySelector("audio");
  var playing = 0;
  function mark(index) {
    playing = index;
    audio.setAttribute("data-stream", String(index));
  }
  if ("mediaSession" in navigator && typeof MediaMetadata === "function") {
    navigator.mediaSession.metadata = new MediaMetadata({title: title, artist: "Velumo"});
  }
  audio.addEventListener("error", function (event) {
    if (event.target !== audio) {
      var failed = Array.prototype.indexOf.call(audio.querySelectorAll("source"), event.target);
      if (failed >= 0) mark(failed + 1);
    } else if (playing + 1 < streams.length) {
      mark(playing + 1);
      audio.src = streams[playing];
      var started = audio.play();
      if (started && started.catch) started.catch(function () {});
    } else {
      mark(streams.length);
    }
  }, true);
})()";

constexpr TextView kPolicy =
    "default-src 'none'; media-src http: https:; script-src 'unsafe-inline'";

/// The characters that HTML text and quoted attribute values escape.
constexpr std::pair<char, TextView> kEntities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}};

/// `text` for HTML text or a quoted attribute value.
Text html_escaped(TextView text) {
  Text out;
  for (char c : text) {
    const auto* entity = std::ranges::find(kEntities, c, &std::pair<char, TextView>::first);
    if (entity == std::end(kEntities)) {
      out += c;
    } else {
      out += entity->second;
    }
  }
  return out;
}

/// Replaces each `from` in `text` with `to`.
void replace_all(Text& text, TextView from, TextView to) {
  for (std::size_t at = text.find(from); at != Text::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

/// `text` as a JavaScript string literal that is safe inside <script>: JSON
/// with <, >, & and the two line separators escaped, bad UTF-8 as U+FFFD.
Text js_string(TextView text) {
  Text literal =
      nlohmann::json(Text(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  replace_all(literal, "<", "\\u003c");
  replace_all(literal, ">", "\\u003e");
  replace_all(literal, "&", "\\u0026");
  replace_all(literal, "\u2028", "\\u2028");
  replace_all(literal, "\u2029", "\\u2029");
  return literal;
}

}  // namespace

std::optional<std::size_t> marked_stream(TextView markup) {
  constexpr TextView kAudio = "<audio", kMark = "data-stream=";
  for (std::size_t at = 0; at + kAudio.size() <= markup.size(); ++at) {
    if (!radio_text::starts_with_nocase(markup.substr(at), kAudio)) continue;
    const std::size_t end = std::min(markup.find('>', at), markup.size());
    for (std::size_t a = at; a + kMark.size() <= end; ++a) {
      if (!radio_text::starts_with_nocase(markup.substr(a), kMark)) continue;
      std::size_t digit = a + kMark.size();
      if (digit < end && (markup[digit] == '"' || markup[digit] == '\'')) ++digit;
      std::size_t index = 0;
      const std::size_t first = digit;
      for (; digit < end && markup[digit] >= '0' && markup[digit] <= '9'; ++digit) {
        if (index > kMaxPlaylistEntries) return std::nullopt;
        index = index * 10 + static_cast<std::size_t>(markup[digit] - '0');
      }
      if (digit == first) return std::nullopt;
      return index;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

Text radio_page(TextView station_name, const std::vector<StationEntry>& streams) {
  const Text name = radio_text::one_line(station_name);
  Text page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n";
  page += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + Text(kPolicy) + "\">\n";
  page += "<title>" + html_escaped(name) + "</title></head>\n";
  page += "<body>\n<audio autoplay data-stream=\"0\">\n";
  Text addresses;
  for (const StationEntry& stream : streams) {
    page += "<source src=\"" + html_escaped(stream.address) + "\">\n";
    addresses += (addresses.empty() ? "" : ", ") + js_string(stream.address);
  }
  page += "</audio>\n<script>\n";
  page += Text(kScript) + "[" + addresses + "], " + js_string(name) + ");\n";
  return page + "</script>\n</body></html>\n";
}

}  // namespace velumo

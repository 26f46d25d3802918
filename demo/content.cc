/*
 * Builds in memory the weather page, the radio page and the tune that the demo site serves.
 * weather_page() picks the weather on show from the elapsed time, writes it into the markup, then
 * appends a script holding the weathers and icons, so that the page turns without asking the
 * server again. Markup and script use the same formatters, so the first view and later turns read
 * alike. tune_wav() computes its samples first, then puts a WAV header before them.
 */
#include "demo/content.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "demo/weathers.h"

namespace velumo::demo {
namespace {

// The pictures of the weathers, by name.
struct Icon {
  const char* name;
  const char* svg;
};
// The names become bare keys of a script object and the markup stands there between single quotes.
// So a name must be a JavaScript identifier, and a picture must hold no single quote, backslash or
// line break.
constexpr Icon kIcons[] = {
    {"sun",
     R"(<circle cx="17" cy="17" r="8" fill="#f6c445"/><g stroke="#f6c445" stroke-width="2.4" stroke-linecap="round"><path d="M17 2v4M17 28v4M2 17h4M28 17h4M6.4 6.4l2.8 2.8M24.8 24.8l2.8 2.8M6.4 27.6l2.8-2.8M24.8 9.2l2.8-2.8"/></g>)"},
    {"cloud",
     R"(<circle cx="22" cy="12" r="6" fill="#f6c445"/><path d="M9 27h16a6 6 0 0 0 0-12 8 8 0 0 0-15 2 5 5 0 0 0-1 10z" fill="#c9d4dc"/>)"},
    {"rain",
     R"(<path d="M8 20h17a6 6 0 0 0 0-12 8 8 0 0 0-15 2 5 5 0 0 0-2 10z" fill="#8c9aa6"/><g stroke="#5d8fc4" stroke-width="2" stroke-linecap="round"><path d="M11 24l-2 5M17 24l-2 5M23 24l-2 5"/></g>)"},
    {"snow",
     R"(<path d="M8 19h17a6 6 0 0 0 0-12 8 8 0 0 0-15 2 5 5 0 0 0-2 10z" fill="#b8c4cd"/><g fill="#9fb6c8"><circle cx="11" cy="26" r="2"/><circle cx="17" cy="29" r="2"/><circle cx="23" cy="26" r="2"/></g>)"},
};

const char* icon_svg(const char* name) {
  for (const Icon& icon : kIcons) {
    if (std::strcmp(icon.name, name) == 0) return icon.svg;
  }
  return "";
}

// UTF-8 `text` as a JavaScript string's body, every character beyond ASCII
// as a \u escape: the script that holds all the weathers then holds none of
// their words, which the page's markup would otherwise match.
std::string js_escaped(const char* text) {
  std::string out;
  for (const auto* at = reinterpret_cast<const unsigned char*>(text); *at;) {
    unsigned code = *at++;
    if (code >= 0x80) {
      const int more = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : 1;
      // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes. For
      // E6 99 B4 the lead gives 6, the next byte makes it 0x199 and the last 0x6674.
      code &= 0x3Fu >> more;
      // The terminating zero is no continuation byte, so a sequence cut short ends this loop
      // before it reads past the text.
      for (int i = 0; i < more && (*at & 0xC0) == 0x80; ++i) code = code << 6 | (*at++ & 0x3F);
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", code & 0xFFFF);
      out += escape;
    } else {
      out += static_cast<char>(code);
    }
  }
  return out;
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, while -0.4 gives 0 without a minus
// sign.
std::string degrees(double celsius) { return std::to_string(std::lround(celsius)) + "\u00b0"; }

std::string range(const DemoWeather::Day& day) {
  return std::to_string(std::lround(day.min_celsius)) + "/" +
         std::to_string(std::lround(day.max_celsius));
}

// The weathers as the page's script holds them.
std::string scenes_script() {
  std::string out = "[\n";
  for (const DemoWeather& weather : demo_weathers()) {
    out += "  {icon: '" + std::string(weather.icon) + "', today: '" + js_escaped(weather.word) +
           "', temp: '" + js_escaped(degrees(weather.celsius).c_str()) + "', days: [";
    for (const DemoWeather::Day& day : weather.next) {
      out += "['" + js_escaped(day.word) + "', '" + range(day) + "']";
      out += &day == &weather.next.back() ? "" : ", ";
    }
    // JavaScript adds no element for the comma after the last scene, so scenes.length stays the
    // number of weathers.
    out += "]},\n";
  }
  return out + "]";
}

std::string icons_script() {
  std::string out = "{\n";
  for (const Icon& icon : kIcons) out += "  " + std::string(icon.name) + ": '" + icon.svg + "',\n";
  return out + "}";
}

}  // namespace

// `change_ms` must be above zero, since the script divides by it, and the weather on show needs at
// least two following days.
std::string weather_page(int change_ms, std::int64_t elapsed_ms) {
  const std::size_t index = demo_weather_at(elapsed_ms, change_ms);
  const DemoWeather& now = demo_weathers()[index];
  std::string page = R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>天气</title>
<style>
html, body { margin: 0; width: 161px; height: 129px; overflow: hidden; }
body { font: 12px/1.3 "Noto Sans CJK SC", "Noto Sans", sans-serif; color: #24323f;
       background: linear-gradient(160deg, #fdfbf3 0%, #e4eef3 100%); }
.card { box-sizing: border-box; height: 129px; padding: 7px 9px; }
.city { font-size: 11px; color: #5b6b78; letter-spacing: 1px; }
.now { display: flex; align-items: center; gap: 6px; margin: 2px 0 4px; }
.now svg { width: 34px; height: 34px; }
.temp { font-size: 22px; font-weight: 600; }
.word { font-size: 13px; }
.days { border-top: 1px solid #cfdbe2; padding-top: 3px; }
.day { display: flex; justify-content: space-between; font-size: 11px; }
.day .label { color: #5b6b78; }
</style></head>
<body><div class="card">
<div class="city">北京 · 今天</div>
<div class="now"><svg id="icon" viewBox="0 0 34 34">)";
  page += icon_svg(now.icon);
  page += R"(</svg><div><div class="temp" id="temp">)" + degrees(now.celsius) +
          R"(</div><div class="word" id="today">)" + now.word + R"(</div></div></div>
<div class="days">
<div class="day"><span class="label">明天</span><span id="w1">)" +
          now.next[0].word + R"(</span><span id="t1">)" + range(now.next[0]) + R"(</span></div>
<div class="day"><span class="label">后天</span><span id="w2">)" +
          now.next[1].word + R"(</span><span id="t2">)" + range(now.next[1]) + R"(</span></div>
</div></div>
<script>
const scenes = )";
  page += scenes_script();
  page += ";\nconst icons = ";
  page += icons_script();
  page += ";\nconst change = " + std::to_string(change_ms) + ";\n";
  // The site's weather clock in this page's own time, so that the page turns
  // when the site's forecast does, however late it was loaded.
  page += "const started = performance.now() - " + std::to_string(elapsed_ms) + ";\n";
  page += "let shown = " + std::to_string(index) + ";\n";
  // Each turn works out the due scene from the clock instead of counting up, so a late timer can't
  // put the page out of step. Loaded at 25000 ms with a change of 10000, it waits 10000 - 5000 =
  // 5000 ms, then shows scene 3 modulo the number of scenes.
  page += R"(function show(scene) {
  document.getElementById('icon').innerHTML = icons[scene.icon];
  document.getElementById('today').textContent = scene.today;
  document.getElementById('temp').textContent = scene.temp;
  scene.days.forEach(([word, range], i) => {
    document.getElementById('w' + (i + 1)).textContent = word;
    document.getElementById('t' + (i + 1)).textContent = range;
  });
}
function turn() {
  const since = performance.now() - started;
  const due = Math.floor(since / change) % scenes.length;
  if (due !== shown) { shown = due; show(scenes[shown]); }
  setTimeout(turn, change - since % change);
}
setTimeout(turn, change - (performance.now() - started) % change);
</script>
</body></html>
)";
  return page;
}

// The stream's address names no host, so the server that sends this page must also answer
// /live.wav.
std::string radio_page() {
  return R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>电台</title></head>
<body><h1>Velumo 电台</h1>
<audio id="radio" src="/live.wav" autoplay></audio>
</body></html>
)";
}

std::vector<std::uint8_t> tune_wav(int seconds, int sample_rate) {
  const int samples = seconds * sample_rate;
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(samples));
  // Four chords of a slow progression (Cmaj7, Am7, Fmaj7, G6), each a bar of
  // soft sine pads with a plucked note on top, fading in and out so that the
  // loop joins without a click.
  const double chords[4][4] = {{261.63, 329.63, 392.00, 493.88},
                               {220.00, 261.63, 329.63, 392.00},
                               {174.61, 220.00, 261.63, 329.63},
                               {196.00, 246.94, 293.66, 329.63}};
  const double bar = static_cast<double>(seconds) / 4;
  constexpr double kTwoPi = 6.283185307179586;
  for (int i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / sample_rate;
    // Rounding could bring t / bar to 4 at the very end; the limit keeps the index inside the
    // table.
    const int chord = std::min(3, static_cast<int>(t / bar));
    const double in_bar = t - chord * bar;
    const double swell = std::sin(3.141592653589793 * in_bar / bar);  // 0 at both ends of a bar
    double value = 0;
    for (double frequency : chords[chord]) {
      value += 0.11 * swell * std::sin(kTwoPi * frequency * t) +
               0.03 * swell * std::sin(kTwoPi * 2 * frequency * t);
    }
    const double step = bar / 4;  // four plucks a bar, up the chord
    // By default a bar lasts 4 s and a pluck 1 s. At t = 5.5 the chord is 1, in_bar 1.5, pluck 1
    // and since 0.5, so the note is 2 * 261.63 Hz, an octave above the chord's second tone.
    const int pluck = static_cast<int>(in_bar / step);
    const double since = in_bar - pluck * step;
    // The note's phase starts at zero and its volume climbs over the first 5 ms, which softens the
    // attack; after a second about 5% is left.
    value += 0.12 * std::exp(-3.0 * since) *
             std::sin(kTwoPi * 2 * chords[chord][pluck % 4] * since) * std::min(1.0, since * 200);
    // The pads reach at most 4 * (0.11 + 0.03) = 0.56 and the pluck 0.12, so a sample stays within
    // 0.68 * 20000 = 13600, well inside 16 bits.
    pcm[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 20000));
  }

  std::vector<std::uint8_t> wav;
  // WAV numbers are little-endian, so the lowest byte goes first.
  auto put = [&](std::uint32_t value, int bytes) {
    for (int b = 0; b < bytes; ++b) wav.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
  };
  auto tag = [&](const char(&name)[5]) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<std::uint8_t>(name[i]));
  };
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(pcm.size() * 2);
  // 36 counts what follows the size field besides the samples: 4 bytes of WAVE, 24 of the format
  // chunk and 8 of the data chunk's head. With the 8 bytes before them they make the 44-byte
  // header that LiveStream asks for.
  tag("RIFF"), put(36 + data_bytes, 4), tag("WAVE");
  tag("fmt "), put(16, 4), put(1, 2), put(1, 2), put(static_cast<std::uint32_t>(sample_rate), 4);
  put(static_cast<std::uint32_t>(sample_rate) * 2, 4), put(2, 2), put(16, 2);
  tag("data"), put(data_bytes, 4);
  for (std::int16_t sample : pcm) put(static_cast<std::uint16_t>(sample), 2);
  return wav;
}

}  // namespace velumo::demo

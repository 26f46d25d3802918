/*
 * Builds the demo's two pages and its tune in memory, each call returning a fresh string or byte
 * vector with no shared state. The weather page is put together from fixed markup, the table of
 * weathers and the change interval, and from then on its own script does the work. The tune is
 * computed sample by sample and then wrapped in a plain 44-byte WAV header, the layout LiveStream
 * demands.
 */
#include "demo/content.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velumo::demo {
namespace {

// The weathers the widget goes through. Words are written as JavaScript
// escapes, so that the page's markup holds only the weather it shows: the
// script that holds all of them would otherwise match every word.
// Each day after today is never "stronger" weather than today's, so that the
// backdrop follows today. Escapes: 晴 \u6674, 多云 \u591a\u4e91, 阴 \u9634,
// 小雨 \u5c0f\u96e8, 小雪 \u5c0f\u96ea, 雨夹雪 \u96e8\u5939\u96ea.
constexpr const char* kScenes = R"([
  {icon: 'sun',   today: '\u6674',           temp: '23\u00b0', days: [['\u6674', '14/24'], ['\u9634', '13/21']]},
  {icon: 'cloud', today: '\u591a\u4e91',     temp: '19\u00b0', days: [['\u9634', '12/20'], ['\u6674', '13/23']]},
  {icon: 'rain',  today: '\u5c0f\u96e8',     temp: '15\u00b0', days: [['\u591a\u4e91', '11/18'], ['\u6674', '12/21']]},
  {icon: 'snow',  today: '\u5c0f\u96ea',     temp: '-2\u00b0', days: [['\u96e8\u5939\u96ea', '-4/2'], ['\u9634', '-6/1']]}
])";

}  // namespace

// The markup already shows the first entry of kScenes, icon included, and the script starts at
// index 0, so the first timer tick moves on to the second. Change that entry and the markup must
// change with it.
std::string weather_page(int change_ms) {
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
<div class="now"><svg id="icon" viewBox="0 0 34 34">
  <circle cx="17" cy="17" r="8" fill="#f6c445"/>
  <g stroke="#f6c445" stroke-width="2.4" stroke-linecap="round">
    <path d="M17 2v4M17 28v4M2 17h4M28 17h4M6.4 6.4l2.8 2.8M24.8 24.8l2.8 2.8M6.4 27.6l2.8-2.8M24.8 9.2l2.8-2.8"/></g>
</svg><div><div class="temp" id="temp">23°</div><div class="word" id="today">晴</div></div></div>
<div class="days">
<div class="day"><span class="label">明天</span><span id="w1">晴</span><span id="t1">14/24</span></div>
<div class="day"><span class="label">后天</span><span id="w2">阴</span><span id="t2">13/21</span></div>
</div></div>
<script>
const scenes = )";
  page += kScenes;
  page += R"(;
const icons = {
  sun: '<circle cx="17" cy="17" r="8" fill="#f6c445"/><g stroke="#f6c445" stroke-width="2.4" stroke-linecap="round"><path d="M17 2v4M17 28v4M2 17h4M28 17h4M6.4 6.4l2.8 2.8M24.8 24.8l2.8 2.8M6.4 27.6l2.8-2.8M24.8 9.2l2.8-2.8"/></g>',
  cloud: '<circle cx="22" cy="12" r="6" fill="#f6c445"/><path d="M9 27h16a6 6 0 0 0 0-12 8 8 0 0 0-15 2 5 5 0 0 0-1 10z" fill="#c9d4dc"/>',
  rain: '<path d="M8 20h17a6 6 0 0 0 0-12 8 8 0 0 0-15 2 5 5 0 0 0-2 10z" fill="#8c9aa6"/><g stroke="#5d8fc4" stroke-width="2" stroke-linecap="round"><path d="M11 24l-2 5M17 24l-2 5M23 24l-2 5"/></g>',
  snow: '<path d="M8 19h17a6 6 0 0 0 0-12 8 8 0 0 0-15 2 5 5 0 0 0-2 10z" fill="#b8c4cd"/><g fill="#9fb6c8"><circle cx="11" cy="26" r="2"/><circle cx="17" cy="29" r="2"/><circle cx="23" cy="26" r="2"/></g>'
};
let shown = 0;
function show(scene) {
  document.getElementById('icon').innerHTML = icons[scene.icon];
  document.getElementById('today').textContent = scene.today;
  document.getElementById('temp').textContent = scene.temp;
  scene.days.forEach(([word, range], i) => {
    document.getElementById('w' + (i + 1)).textContent = word;
    document.getElementById('t' + (i + 1)).textContent = range;
  });
}
setInterval(() => { shown = (shown + 1) % scenes.length; show(scenes[shown]); }, )";
  // Becomes setInterval's delay in milliseconds.
  page += std::to_string(change_ms);
  page += R"();
</script>
</body></html>
)";
  return page;
}

// The stream's address has no host, so the server that serves this page must also answer
// /live.wav.
std::string radio_page() {
  return R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>电台</title></head>
<body><h1>Velumo 电台</h1>
<audio id="radio" src="/live.wav" autoplay></audio>
</body></html>
)";
}

// Computes the samples first and the file around them second. With the defaults that is 352,800
// samples, or 705,600 bytes after the header. Zero seconds yields a bare header, which LiveStream
// refuses.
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
    // With 16 seconds a bar lasts 4, so t = 9 falls in chord 2. The min keeps the index inside the
    // table should the division round up to 4.
    const int chord = std::min(3, static_cast<int>(t / bar));
    const double in_bar = t - chord * bar;
    const double swell = std::sin(3.141592653589793 * in_bar / bar);  // 0 at both ends of a bar
    double value = 0;
    for (double frequency : chords[chord]) {
      // Each note has a quieter overtone one octave up. Four notes at 0.14 plus the pluck's 0.12
      // come to at most 0.68, so the clamp below is only a safeguard.
      value += 0.11 * swell * std::sin(kTwoPi * frequency * t) +
               0.03 * swell * std::sin(kTwoPi * 2 * frequency * t);
    }
    const double step = bar / 4;  // four plucks a bar, up the chord
    // With one-second steps, 2.5 seconds into a bar is the third pluck, half a second old. The % 4
    // below covers a quotient that rounds up to 4.
    const int pluck = static_cast<int>(in_bar / step);
    const double since = in_bar - pluck * step;
    // The pluck sounds an octave above its chord note and decays to about 5% within a second. The
    // last factor ramps it up over 5 ms, so that it does not start with a click.
    value += 0.12 * std::exp(-3.0 * since) *
             std::sin(kTwoPi * 2 * chords[chord][pluck % 4] * since) * std::min(1.0, since * 200);
    pcm[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 20000));
  }

  std::vector<std::uint8_t> wav;
  // Writes the low bytes of value, lowest first, as WAV requires.
  auto put = [&](std::uint32_t value, int bytes) {
    for (int b = 0; b < bytes; ++b) wav.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
  };
  // The array of 5 is four letters and the closing zero, which is not written.
  auto tag = [&](const char(&name)[5]) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<std::uint8_t>(name[i]));
  };
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(pcm.size() * 2);
  // The RIFF size leaves out its own 8 bytes, so a 44-byte header counts as 36.
  tag("RIFF"), put(36 + data_bytes, 4), tag("WAVE");
  tag("fmt "), put(16, 4), put(1, 2), put(1, 2), put(static_cast<std::uint32_t>(sample_rate), 4);
  // Bytes per second, bytes per sample and bits per sample. LiveStream reads the first of these,
  // at offset 28, to pace its sending.
  put(static_cast<std::uint32_t>(sample_rate) * 2, 4), put(2, 2), put(16, 2);
  tag("data"), put(data_bytes, 4);
  for (std::int16_t sample : pcm) put(static_cast<std::uint16_t>(sample), 2);
  return wav;
}

}  // namespace velumo::demo

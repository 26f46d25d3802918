// What the demo site serves: a live weather widget page, a radio page and
// the radio's tune, all made in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velumo::demo {

/// The weather widget page: a three-day forecast in Chinese, 161 x 129
/// pixels, showing the weather of demo_weathers() that is on show
/// `elapsed_ms` after the weather clock started; its own script turns to the
/// next weather every `change_ms` on the same clock.
std::string weather_page(int change_ms = 10'000, std::int64_t elapsed_ms = 0);

/// The radio page: a hidden player that starts the live stream (the tune
/// again and again) by itself.
std::string radio_page();

/// A calm loop of chords as a 16-bit mono WAV file, `seconds` long.
std::vector<std::uint8_t> tune_wav(int seconds = 16, int sample_rate = 22050);

}  // namespace velumo::demo

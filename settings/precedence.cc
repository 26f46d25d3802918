#include "settings/precedence.h"

#include <initializer_list>

namespace velumo {
namespace {

/// One page's address from the first of `sources` that names its host or its address.
Text choose_page(std::initializer_list<const Choice*> sources,
                 std::optional<Text> Choice::*host, std::optional<Text> Choice::*page,
                 const Text& built_in_host, TextView path, TextView own_page) {
  for (const Choice* source : sources) {
    if (source->*page) return *(source->*page);
    if (source->*host) return "http://" + *(source->*host) + Text(path);
  }
  if (built_in_host.empty()) return Text(own_page);
  return "http://" + built_in_host + Text(path);
}

/// The first of `sources` that names the radio, or null.
const Choice* radio_source(std::initializer_list<const Choice*> sources) {
  for (const Choice* source : sources) {
    if (source->radio_host || source->radio_page || source->station) return source;
  }
  return nullptr;
}

}  // namespace

PageAddresses choose_pages(const Choice& command_line, const Choice& file, const Hosts& built_in) {
  const bool radio = command_line.radio.value_or(file.radio.value_or(true));
  Text weather = choose_page({&command_line, &file}, &Choice::weather_host, &Choice::weather_page,
                             built_in.weather, kWeatherPagePath, kOwnWeatherPage);
  if (!radio) return {std::move(weather), Text()};
  if (choose_station(command_line, file, built_in)) return {std::move(weather), Text(kStationPage)};
  return {std::move(weather), choose_page({&command_line, &file}, &Choice::radio_host,
                                          &Choice::radio_page, built_in.radio, kRadioPagePath, "")};
}

std::optional<Text> choose_station(const Choice& command_line, const Choice& file,
                                   const Hosts& built_in) {
  if (const Choice* source = radio_source({&command_line, &file})) return source->station;
  // A radio host that the build names is the designed radio page; the
  // built-in station plays only when the build names none.
  if (!built_in.radio.empty() || built_in.station.empty()) return std::nullopt;
  return built_in.station;
}

Text choose_station_directory(const Choice& command_line, const Choice& file) {
  return command_line.station_directory.value_or(file.station_directory.value_or(Text()));
}

}  // namespace velumo

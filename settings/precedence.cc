#include "settings/precedence.h"

#include <initializer_list>

namespace velumo {
namespace {

/// One page's address from the first of `sources` that names its host or its address.
Text choose_page(std::initializer_list<const Choice*> sources,
                 std::optional<Text> Choice::*host, std::optional<Text> Choice::*page,
                 const Text& built_in_host, TextView path) {
  for (const Choice* source : sources) {
    if (source->*page) return *(source->*page);
    if (source->*host) return "http://" + *(source->*host) + Text(path);
  }
  return "http://" + built_in_host + Text(path);
}

}  // namespace

PageAddresses choose_pages(const Choice& command_line, const Choice& file, const Hosts& built_in) {
  const bool radio = command_line.radio.value_or(file.radio.value_or(true));
  return {choose_page({&command_line, &file}, &Choice::weather_host, &Choice::weather_page,
                      built_in.weather, kWeatherPagePath),
          radio ? choose_page({&command_line, &file}, &Choice::radio_host, &Choice::radio_page,
                              built_in.radio, kRadioPagePath)
                : Text()};
}

}  // namespace velumo

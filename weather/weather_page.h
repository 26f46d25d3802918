// The weather page of our own: a small HTML document made of a forecast,
// shown in the weather view (161 x 129 pixels) in place of a page from a
// weather site.
//
// It handles: the page in each language and state, its look (inline CSS and
// SVG only: no script, no other resource, nothing fetched), and the one
// weather word the scene update looks for. The scene update takes the last
// of 晴, 多云, 雨 and 雪 that it finds anywhere in the root element's markup,
// so the markup holds exactly one of them, the scene word of the current
// condition, in every language, and none when there is no forecast. Every
// other text that holds one of them (a day's condition, the place's name,
// "小雨" as the current condition's word) is shown through CSS generated
// content, written with CSS escapes, which the markup keeps as escapes.
// Text from outside is escaped wherever it goes.
// It does not handle: fetching, timers, or loading the page into the view.
#pragma once

#include <optional>

#include "platform/text.h"
#include "weather/forecast.h"
#include "weather/language.h"
#include "weather/units.h"

namespace velumo::weather {

/// The view the page is fitted to.
inline constexpr int kPageWidth = 161;
inline constexpr int kPageHeight = 129;

struct PageState {
  enum class Status {
    ready,            ///< the forecast is shown
    waiting,          ///< no forecast yet
    no_place,         ///< none chosen, and none found from the system
    place_not_found,  ///< the geocoder found nothing for `detail`
  };

  Language language = Language::english;
  Units units = Units::metric;  ///< the unit shown when the forecast names none
  /// The place's name; without it the page names the city of the
  /// forecast's time zone, if it has one.
  std::optional<Text> place_name;
  std::optional<Forecast> forecast;  ///< shown when the status is ready
  std::optional<Text> as_of;         ///< "14:05": when the data are not fresh, the time they were
  Status status = Status::waiting;
  Text detail;  ///< the name that was not found
};

/// The whole document, UTF-8. Ready without a forecast is waiting.
Text weather_page(const PageState& state);

}  // namespace velumo::weather

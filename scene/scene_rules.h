// The built-in table of weather words and the backdrop picture for each.
#pragma once

#include <array>

#include "platform/text.h"

namespace velumo {

/// One weather word and the picture file shown when a page holds it.
struct SceneRule {
  TextView keyword;    ///< Searched for exactly, anywhere in the page's markup.
  TextView file_name;  ///< Appended as it stands to the program directory.
};

/// Tried in this order, every rule on every run: a later match replaces an
/// earlier one, so snow wins over rain, rain over cloudy, cloudy over sunny.
/// "/rain.jpg" is the cloudy scene and "/rainy.jpg" the rainy one.
inline constexpr std::array<SceneRule, 4> kSceneRules{{
    {"\u6674", "/sunny.jpg"},       // 晴 clear, sunny
    {"\u591a\u4e91", "/rain.jpg"},  // 多云 cloudy
    {"\u96e8", "/rainy.jpg"},       // 雨 rain
    {"\u96ea", "/snowy.jpg"},       // 雪 snow
}};

}  // namespace velumo

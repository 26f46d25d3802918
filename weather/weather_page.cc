/*
 * Builds the HTML of the weather view as one string from a PageState. weather_page picks the
 * forecast or a message, and the part functions append to one Document in page order, which keeps
 * the body and the generated style rules apart until finish() joins them. Names, dates, units and
 * phrases enter through Document::text, which cleans them, looks for scene words and then escapes
 * them for HTML or CSS. markup() and scene() append their argument unchanged, so they must be
 * given the page's own constants alone.
 */
#include "weather/weather_page.h"

#include <charconv>
#include <cmath>
#include <string>

#include "weather/forecast_reader.h"
#include "weather/time_zone_city.h"
#include "weather/utf8.h"
#include "weather/weather_codes.h"

namespace velumo::weather {
namespace {

// Fits the view without scroll bars and reads on any backdrop: a dark
// translucent panel with light text. Written for the engines of both ports
// (no inset, no flex gap, no custom properties).
constexpr TextView kStyle =
    "html,body{margin:0;width:161px;height:129px;overflow:hidden;background:transparent}"
    "body{font:10px/1.2 'Noto Sans','Segoe UI','DejaVu Sans',sans-serif;color:#fff;"
    "text-shadow:0 1px 1px rgba(0,0,0,.45)}"
    ":lang(zh) body{font-family:'Noto Sans CJK SC','Microsoft YaHei','Noto Sans',sans-serif}"
    ".panel{position:absolute;left:0;top:0;width:161px;height:129px;box-sizing:border-box;"
    "padding:5px 7px 3px;background:rgba(18,26,36,.6);"
    "border:1px solid rgba(255,255,255,.18);overflow:hidden;display:flex;flex-direction:column}"
    ".head{display:flex;align-items:baseline;white-space:nowrap;height:15px;line-height:15px}"
    ".place{flex:1 1 auto;min-width:0;overflow:hidden;text-overflow:ellipsis;font-size:12px;"
    "font-weight:600}"
    ".asof{flex:none;margin-left:4px;font-size:8px;opacity:.8}"
    ".now{display:flex;align-items:center;height:33px}"
    ".now svg{flex:none;width:34px;height:34px;margin:0 3px 0 -3px}"
    ".temp{flex:none;font-size:24px;font-weight:300;line-height:1;letter-spacing:-.5px}"
    ".today{flex:1 1 auto;min-width:0;margin-left:4px;text-align:right;white-space:nowrap;"
    "font-size:9px;line-height:12px;overflow:hidden}"
    ".today .label{display:block;opacity:.85;overflow:hidden;text-overflow:ellipsis}"
    ".cond{height:13px;font-size:10.5px;line-height:13px;white-space:nowrap;overflow:hidden;"
    "text-overflow:ellipsis}"
    ".days{display:flex;margin-top:2px;padding-top:2px;border-top:1px solid rgba(255,255,255,.22)}"
    ".day{flex:1 1 0;min-width:0;white-space:nowrap;overflow:hidden}"
    ".day+.day{margin-left:6px}"
    ".day .label{display:block;font-size:9px;line-height:11px;opacity:.85;overflow:hidden;"
    "text-overflow:ellipsis}"
    ".day .line{display:flex;align-items:center;height:17px}"
    ".day svg{flex:none;width:18px;height:18px;margin-right:3px}"
    ".day "
    ".word{display:block;font-size:9px;line-height:11px;overflow:hidden;text-overflow:ellipsis}"
    ".hi{font-weight:600}.lo{opacity:.75;margin-left:3px}"
    ".message{flex:1 1 auto;display:flex;align-items:center;justify-content:center;"
    "text-align:center;font-size:11px;line-height:14px;padding:0 2px;overflow:hidden;"
    "word-wrap:break-word}"
    ".foot{margin-top:auto;font-size:7px;line-height:8px;opacity:.7;text-align:center;"
    "white-space:nowrap}"
    ".scene{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0)}";

// Each icon in a 32 x 32 box; colours keep clear of the window's colour key.
constexpr TextView kSun =
    "<circle cx='16' cy='16' r='6.5' fill='#FFC83D'/><path d='M16 3v3.5M16 25.5V29M3 16h3.5M25.5 "
    "16H29M6.8 6.8l2.5 2.5M22.7 22.7l2.5 2.5M6.8 25.2l2.5-2.5M22.7 9.3l2.5-2.5' stroke='#FFC83D' "
    "stroke-width='2.2' stroke-linecap='round'/>";
constexpr TextView kMoon =
    "<path d='M19 4.5A11.5 11.5 0 1 0 27.5 20 9 9 0 0 1 19 4.5z' fill='#F4E6A6'/>";
constexpr TextView kSmallSun =
    "<circle cx='11' cy='11' r='5' fill='#FFC83D'/><path d='M11 2v2M2 11h2M4.6 4.6l1.4 1.4M17.4 "
    "4.6L16 6M4.6 17.4L6 16' stroke='#FFC83D' stroke-width='1.8' stroke-linecap='round'/>";
constexpr TextView kSmallMoon =
    "<path d='M12 3.5A8 8 0 1 0 18.5 14 6.3 6.3 0 0 1 12 3.5z' fill='#F4E6A6'/>";
// Shared by the sun and the moon with a cloud. SVG paints later shapes over earlier ones, so it
// has to come after the small sun or moon to cover part of it.
constexpr TextView kCloud =
    "<path d='M9.5 27h14a6 6 0 0 0 .8-11.95A8 8 0 0 0 9.2 17.1 5 5 0 0 0 9.5 27z' fill='#E6ECF2'/>";
constexpr TextView kOvercast =
    "<path d='M15 15h10a4.5 4.5 0 0 0 .5-9A6 6 0 0 0 14.4 7.6 3.8 3.8 0 0 0 15 15z' "
    "fill='#B3BFCA'/>"
    "<path d='M8.5 25h14a6 6 0 0 0 .8-11.95A8 8 0 0 0 8.2 15.1 5 5 0 0 0 8.5 25z' fill='#E6ECF2'/>";
// Ends at y = 21 of 32, which leaves room below for the drops and flakes, drawn from about y = 23
// down. The thunder entry repeats this outline in a darker grey; change both together.
constexpr TextView kHighCloud =
    "<path d='M9 21h14a5.5 5.5 0 0 0 .7-10.96A7.5 7.5 0 0 0 8.8 11.6 4.7 4.7 0 0 0 9 21z' "
    "fill='#D9E1E8'/>";

struct IconMarkup {
  Icon icon;
  TextView first, second, third;  ///< drawn in this order
};

// Holds one row for each Icon value. A value without a row would still give an <svg> element, but
// an empty one.
constexpr IconMarkup kIcons[] = {
    {Icon::sun, kSun, "", ""},
    {Icon::moon, kMoon, "", ""},
    {Icon::sun_and_cloud, kSmallSun, kCloud, ""},
    {Icon::moon_and_cloud, kSmallMoon, kCloud, ""},
    {Icon::cloud, kOvercast, "", ""},
    {Icon::fog,
     "<path d='M6 10h20M4 15h24M6 20h20M9 25h14' stroke='#DCE3EA' stroke-width='2.4' "
     "stroke-linecap='round'/>",
     "", ""},
    {Icon::drizzle, kHighCloud,
     "<g fill='#9AD4FF'><circle cx='11' cy='25' r='1.4'/><circle cx='16.5' cy='28' r='1.4'/>"
     "<circle cx='22' cy='25' r='1.4'/></g>",
     ""},
    {Icon::rain, kHighCloud,
     "<path d='M11.5 24l-1.6 4.5M17 24l-1.6 4.5M22.5 24l-1.6 4.5' stroke='#7CC8FF' "
     "stroke-width='2.1' stroke-linecap='round'/>",
     ""},
    {Icon::snow, kHighCloud,
     "<g fill='#FFFFFF'><circle cx='10.5' cy='25' r='1.9'/><circle cx='16.5' cy='28.5' r='1.9'/>"
     "<circle cx='22.5' cy='25' r='1.9'/></g>",
     ""},
    {Icon::thunder,
     "<path d='M9 21h14a5.5 5.5 0 0 0 .7-10.96A7.5 7.5 0 0 0 8.8 11.6 4.7 4.7 0 0 0 9 21z' "
     "fill='#AEB9C4'/>",
     "<path d='M17.5 17l-5 7.5h4l-2 6 6.5-8.5h-4l2.5-5z' fill='#FFD54A'/>", ""},
};

Text svg(Icon icon) {
  Text markup = "<svg viewBox='0 0 32 32' aria-hidden='true'>";
  // The loop does not stop at the first match, so a second row for the same icon would be drawn on
  // top of the first.
  for (const IconMarkup& entry : kIcons) {
    if (entry.icon != icon) continue;
    markup += entry.first;
    markup += entry.second;
    markup += entry.third;
  }
  return markup + "</svg>";
}

// A plain byte search is enough: in valid UTF-8 a match cannot begin inside another character. It
// finds 雨 within 小雨 and 晴 within 大部晴朗, while 阴 and 雾 hold no scene word and stay ordinary text.
bool holds_scene_word(TextView text) {
  for (TextView word : {kSunny, kCloudy, kRain, kSnow}) {
    if (text.find(word) != TextView::npos) return true;
  }
  return false;
}

// Valid UTF-8 with every control character a space.
Text cleaned(TextView text) {
  Text clean;
  // Repairing first means that every decode below succeeds, so each character is copied whole or
  // replaced whole: U+0085, two bytes long, becomes a single space.
  const Text valid = valid_utf8(text);
  for (std::size_t at = 0; at < valid.size();) {
    const std::size_t start = at;
    const char32_t c = next_code_point(valid, at).value_or(kReplacement);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      clean += ' ';
    } else {
      clean.append(valid, start, at - start);
    }
  }
  return clean;
}

Text html_escaped(TextView text) {
  Text escaped;
  // Going byte by byte is fine for UTF-8, as the bytes of longer sequences are all 0x80 or above
  // and never equal one of these five. A single pass also keeps the ampersands it writes from
  // being escaped again.
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// A CSS string of valid UTF-8 `text`: every character but an ASCII letter or
// digit as a six-digit escape, which ends by itself.
Text css_string(TextView text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  Text css = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = next_code_point(text, at).value_or(kReplacement);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      css += static_cast<char>(c);
      continue;
    }
    css += '\\';
    // Six digits are the most a CSS escape takes, so a digit or letter after it is not drawn in: 雨
    // (U+96E8) gives \0096E8, and "雨5" gives \0096E85. Quotes, backslashes and "<" become escapes
    // too, so text can end neither the string nor the style element.
    for (int shift = 20; shift >= 0; shift -= 4) css += kHex[(c >> shift) & 0xF];
  }
  return css + "\"";
}

// "4": rounded, never "-0".
Text rounded(double temperature) {
  // The largest double has 309 digits before the point, so 400 leaves room for any finite value
  // and its sign.
  char digits[400];
  // Halves round away from zero: 2.5 gives "3" and -2.5 gives "-3". For -0.4 the rounding gives
  // -0.0, and adding 0.0 turns that into plain zero, hence "0".
  const auto [end, error] = std::to_chars(
      digits, digits + sizeof digits, std::round(temperature) + 0.0, std::chars_format::fixed, 0);
  return error == std::errc() ? Text(digits, end) : Text("?");
}

Text degrees(double temperature) { return rounded(temperature) + "°"; }

// The document's body and the style rules of its generated texts.
class Document {
 public:
  /// Own markup, as it stands.
  void markup(TextView markup) { body_ += markup; }

  /// `text` in <span class="kind">: as escaped text, or when it holds a
  /// scene word as generated content of its own style rule.
  void text(TextView kind, TextView text) {
    // Cleaning comes before the search, so the test sees exactly the characters that will be
    // written.
    const Text clean = cleaned(text);
    if (!holds_scene_word(clean)) {
      body_ += "<span class=\"" + Text(kind) + "\">" + html_escaped(clean) + "</span>";
      return;
    }
    // Not "g" + ...: GCC 12's -O3 warns falsely (-Wrestrict) on that.
    const Text name = Text("g").append(std::to_string(++generated_));
    // The first such text gets class g1, with its content in the rule .g1::before and an empty
    // span in the body. The span keeps `kind` as well, so it is styled like any other text of that
    // kind.
    rules_ += "." + name + "::before{content:" + css_string(clean) + "}";
    body_ += "<span class=\"" + Text(kind) + " " + name + "\"></span>";
  }

  /// The scene word, once in a page: the one place it stands as text.
  void scene(TextView word) {
    // Must not go through text(), which would find the scene word and move it into a style rule as
    // escapes, out of the scene update's sight.
    body_ += "<span class=\"scene\" lang=\"zh\">" + Text(word) + "</span>";
  }

  // The generated rules follow kStyle in the same style element. The title bypasses text(), so a
  // scene word in it would stand in the markup as it is.
  Text finish(const Phrases& phrases) const {
    return "<!DOCTYPE html>\n<html lang=\"" + Text(phrases.code) +
           "\"><head><meta charset=\"utf-8\"><meta http-equiv=\"X-UA-Compatible\" "
           "content=\"IE=edge\"><title>" +
           Text(phrases.title) + "</title><style>" + Text(kStyle) + rules_ +
           "</style></head><body><div class=\"panel\">" + body_ + "</div></body></html>\n";
  }

 private:
  Text body_;
  Text rules_;
  // Counts up for each generated text and is never reset, so class names are unique within a
  // document.
  int generated_ = 0;
};

void head(Document& document, const std::optional<Text>& name, const std::optional<Text>& as_of,
          const Phrases& phrases) {
  document.markup("<div class=\"head\">");
  // Written even without a name: the empty span still grows to fill the row and keeps the time at
  // the right edge.
  document.text("place", name.value_or(""));
  if (as_of) document.text("asof", fill(phrases.as_of, *as_of));
  document.markup("</div>");
}

// Needs at least one day, since it reads days[0]; weather_page checks this before the call. A code
// without an entry leaves out the icon and leaves the condition's line empty, but the temperatures
// still appear.
void now(Document& document, const Forecast& forecast, const PageState& state) {
  const WeatherCode* code = weather_code(forecast.current.weather_code);
  // Indexes the word arrays, so the values of Language must follow their order: English, then
  // Chinese.
  const auto language = static_cast<std::size_t>(state.language);
  // The unit the forecast names wins over the setting; the setting decides only when that name is
  // empty.
  const TextView unit = !forecast.temperature_unit.empty() ? TextView(forecast.temperature_unit)
                        : state.units == Units::imperial   ? TextView("°F")
                                                           : TextView("°C");
  document.markup("<div class=\"now\">");
  if (code) document.markup(svg(icon_of(*code, forecast.current.is_day)));
  document.text("temp", rounded(forecast.current.temperature) + Text(unit));
  document.markup("<div class=\"today\">");
  document.text("label", phrases(state.language).today);
  document.text("hi", degrees(forecast.days[0].temperature_max));
  document.text("lo", degrees(forecast.days[0].temperature_min));
  document.markup("</div></div><div class=\"cond\">");
  document.text("word", code ? code->word[language] : "");
  document.markup("</div>");
}

void day(Document& document, const Day& day, TextView label, Language language) {
  const WeatherCode* code = weather_code(day.weather_code);
  document.markup("<div class=\"day\">");
  document.text("label", label);
  document.markup("<div class=\"line\">");
  // Takes the entry's icon directly, not through icon_of, so a coming day shows the sun even when
  // the page is made at night.
  if (code) document.markup(svg(code->icon));
  document.text("hi", degrees(day.temperature_max));
  document.text("lo", degrees(day.temperature_min));
  document.markup("</div>");
  document.text("word", code ? code->short_word[static_cast<std::size_t>(language)] : "");
  document.markup("</div>");
}

void forecast_part(Document& document, const Forecast& forecast, const PageState& state) {
  const Phrases& words = phrases(state.language);
  const std::optional<Text> name =
      state.place_name ? state.place_name : city_of_time_zone(forecast.timezone);
  head(document, name, state.as_of, words);
  now(document, forecast, state);
  if (forecast.days.size() > 1) {
    document.markup("<div class=\"days\">");
    // Starts at 1 because now() has already shown days[0]. kForecastDays counts today as well, so
    // at most kForecastDays - 1 columns appear, however many days the forecast holds.
    for (std::size_t i = 1; i < forecast.days.size() && i < kForecastDays; ++i) {
      const Day& next = forecast.days[i];
      const std::optional<int> weekday = day_of_week(next.date);
      // The second entry is called tomorrow whatever its date says. Later ones get their weekday,
      // or the date's own text when no weekday comes of it. The label may point into `next`, which
      // outlives the call to day().
      const TextView label = i == 1    ? words.tomorrow
                             : weekday ? words.weekdays[static_cast<std::size_t>(*weekday)]
                                       : TextView(next.date);
      day(document, next, label, state.language);
    }
    document.markup("</div>");
  }
  document.markup("<div class=\"foot\">");
  document.text("credit", words.attribution);
  document.markup("</div>");
  // The scene word follows the current condition, not a coming day's. Without an entry for the
  // code, none is written.
  if (auto scene = scene_word(forecast.current.weather_code)) document.scene(*scene);
}

}  // namespace

Text weather_page(const PageState& state) {
  const Phrases& words = phrases(state.language);
  Document document;
  using Status = PageState::Status;
  // All three conditions are needed: the parts below read the forecast and its first day
  // unchecked. A ready state that lacks either falls through to the waiting message.
  if (state.status == Status::ready && state.forecast && !state.forecast->days.empty()) {
    forecast_part(document, *state.forecast, state);
    return document.finish(words);
  }
  // When the place was not found there is no heading; the message itself is filled with the name
  // that was looked for, from `detail`.
  if (state.status != Status::place_not_found)
    head(document, state.place_name, std::nullopt, words);
  document.markup("<div class=\"message\">");
  switch (state.status) {
    case Status::no_place:
      document.text("text", words.no_place);
      break;
    case Status::place_not_found:
      document.text("text", fill(words.place_not_found, state.detail));
      break;
    // Takes waiting, and also ready with no forecast or with no days in it.
    default:
      document.text("text", words.waiting);
  }
  document.markup("</div>");
  return document.finish(words);
}

}  // namespace velumo::weather

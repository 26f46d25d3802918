// The radio's and the weather's lines in another language: each is made of
// translated pieces with their places filled, so a piece built outside tr()
// shows up as English here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/rules/translate.h"
#include "radio/radio_watch.h"
#include "tests/fakes/fake_http.h"
#include "tests/fakes/fake_session.h"
#include "tests/fakes/fake_widget_host.h"
#include "weather/service_requests.h"
#include "weather/weather_service.h"

namespace velumo {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

struct Translation {
  const char* english;
  const char* translated;
};

// A catalog of the few texts these lines are made of. The weather's line
// takes its places in another order than the English.
constexpr Translation kCatalog[] = {
    {"{0} s", "{0} 秒"},
    {"{0} min", "{0} 分钟"},
    {"playing the radio {0}: it has been silent for {1}; loading its page again, then after {2}, "
     "{3}, ... up to every {4} until it plays",
     "播放电台 {0}：已静音 {1}；之后在 {2}、{3}……后重新加载，最长每 {4}一次"},
    {"playing the radio {0}: it plays again after {1} of silence",
     "播放电台 {0}：静音 {1}后已恢复播放"},
    {"{0} is null", "{0} 为 null"},
    {"weather: {0}: {1}; trying again in {2}, then less often, up to every {3}",
     "天气：{1}（{0}）；{2}后重试，最长每 {3}一次"},
};

const char* from_catalog(const char* english) noexcept {
  for (const Translation& t : kCatalog) {
    if (std::strcmp(english, t.english) == 0) return t.translated;
  }
  return english;
}

// Installs the catalog for one test, and puts back the lookup before it.
class TranslatedLinesTest : public ::testing::Test {
 protected:
  TranslatedLinesTest() : before_(set_translator(&from_catalog)) {}
  ~TranslatedLinesTest() override { set_translator(before_); }

 private:
  Translator before_;
};

TEST_F(TranslatedLinesTest, TheRadioWatchSaysAnOutageAndItsEndInTranslatedPieces) {
  testing::FakeWidgetHost host;
  host.add_web_view({0, 0, 10, 10}, false);
  testing::FakeWebView& player = host.web_view(0);
  // Plays, is silent from 21 s, plays again from 51 s.
  player.page_sound = [&]() -> std::optional<PageSound> {
    const double seconds = std::chrono::duration<double>(host.now()).count();
    return seconds >= 21 && seconds < 51 ? PageSound::silent : PageSound::plays;
  };
  std::vector<std::string> said;
  RadioWatch watch(host, player, "http://radio.test/",
                   [&](const std::string& line) { said.push_back(line); });
  watch.start();
  host.advance(60s);
  EXPECT_THAT(said, ElementsAre("velumo: 播放电台 http://radio.test/：已静音 10 秒；之后在 20 秒、"
                                "40 秒……后重新加载，最长每 5 分钟一次",
                                "velumo: 播放电台 http://radio.test/：静音 30 秒后已恢复播放"));
}

TEST_F(TranslatedLinesTest, TheWeatherServiceSaysABadAnswerWithTheReadersTranslatedReason) {
  testing::FakeWidgetHost host;
  testing::FakeWebView web{"web", &host.calls};
  testing::FakeHttp http;
  testing::FakeSession session;
  weather::WeatherSettings settings;
  settings.forecast_service = "http://forecast.test";
  settings.place = weather::PlaceSetting{"", weather::Coordinates{52.52, 13.41}};
  std::vector<std::string> said;
  weather::WeatherService service(
      host, http, session, settings, [] { return std::int64_t{1798636500}; },
      [&](const std::string& line) { said.push_back(line); });
  service.attach(web);

  // The forecast's first field is null: the reader names its path, which stays as it is.
  ASSERT_TRUE(http.answer(200, R"({"utc_offset_seconds":null})"));
  const Text url =
      weather::forecast_url("http://forecast.test", {52.52, 13.41}, weather::Units::metric);
  EXPECT_THAT(said, ElementsAre("天气：utc_offset_seconds 为 null（" + url +
                                "）；10 秒后重试，最长每 5 分钟一次"));
}

}  // namespace
}  // namespace velumo

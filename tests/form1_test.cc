/*
 * Drives Form1 through a fake host and a fake User32 that write to one shared call log, so the
 * tests can check which calls happen, how often and in what order. Time is the host's own:
 * advance() moves it and runs the timers that fall due, so minutes of ticking need no real
 * waiting. Most tests call start() first, then script the page, the sound or the files, advance
 * the time and read the log.
 */
#include "widget/form1.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "scene/scene_rules.h"
#include "tests/fakes/fake_widget_host.h"

namespace velumo {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using testing::FakeUser32;
using testing::FakeWebView;
using testing::FakeWidgetHost;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

const std::byte kBackdrop[] = {std::byte{0xFF}, std::byte{0xD8}};
// Every refresh tick that reads this page ends with sunny.jpg as the picture and the whole markup
// as the text of view2.
const std::string kSunnyPage = "<body>\u6674</body>";  // 晴

class Form1Test : public ::testing::Test {
 protected:
  Form1Test() {
    // Each rule's picture has to exist as a file, because a missing one turns the tick into a
    // reported error.
    for (const SceneRule& rule : kSceneRules) {
      host.add_file(std::string(FakeWidgetHost::kProgramDirectory) + std::string(rule.file_name));
    }
    // A style bit that is already set shows that the load step adds to the style and does not
    // replace it: 0x100 becomes 0x80100.
    user32.set_ex_style(0x100);
  }

  // Builds the window, runs its load step and forgets the calls so far.
  void start() {
    form.emplace(host, user32, page_addresses("weather.test", "radio.test:8632"), kBackdrop);
    form->run();
    web().document = std::vector<PageElement>{{"HTML", kSunnyPage}};
    // The timers started by run() keep going; only the log is emptied, so the first navigate calls
    // are not counted later.
    host.calls.clear();
  }

  FakeWebView& web() { return host.web_view(0); }

  // How many calls start with `prefix`.
  int count(const std::string& prefix) const {
    // Matching by prefix lets "set_text(" count the call whatever its arguments, and "web_view[1]"
    // count any call on that view.
    return static_cast<int>(
        std::count_if(host.calls.begin(), host.calls.end(),
                      [&](const std::string& call) { return call.starts_with(prefix); }));
  }
  // Where `call` first stands in the log, or -1.
  int first(const std::string& call) const {
    auto found = std::find(host.calls.begin(), host.calls.end(), call);
    return found == host.calls.end() ? -1 : static_cast<int>(found - host.calls.begin());
  }
  // A tick nudges the pointer once, after its wait for the page, so this counts the ticks that got
  // past the wait.
  int nudges() const { return count("SetCursorPos(500, 500)"); }
  int updates() const { return count("set_text("); }

  FakeWidgetHost host;
  // Declared after host because it writes into host.calls; form comes last, so it is destroyed
  // before both.
  FakeUser32 user32{host.calls};
  std::optional<Form1> form;
};

TEST_F(Form1Test, BuildsTheWindowFromItsLayout) {
  Form1 form(host, user32, page_addresses("weather.test", "radio.test"), kBackdrop);
  // The ids given out here are the ones used further down: view1 is the picture and view2 the text
  // field.
  EXPECT_THAT(host.calls, ElementsAre("create_window(Velumo, 98, 97, 832, 691)",
                                      "decode_picture(the default backdrop, 2 bytes)",
                                      "add_picture_view(0, 8) -> view1",
                                      "add_web_view(176, 160, 161, 129, shown) -> web_view[0]",
                                      "add_text_field(256, 80, 81, 33, hidden, Text1) -> view2",
                                      "add_web_view(264, 272, 305, 153, hidden) -> web_view[1]"));
}

// With the radio off there is no radio view: no page to load, nothing to watch.
TEST_F(Form1Test, RadioOffBuildsNoRadioViewAndWatchesNothing) {
  // An empty second address is what turns the radio off.
  Form1 form(host, user32, {"https://w.test/widget", ""}, kBackdrop);
  EXPECT_EQ(count("add_web_view("), 1);
  EXPECT_EQ(form.run(), 0);
  EXPECT_EQ(count("web_view[0].navigate(https://w.test/widget)"), 1);
  host.advance(10min);
  EXPECT_EQ(count("web_view[1]"), 0);
  EXPECT_EQ(count("web_view[0].sound()"), 0);
  EXPECT_EQ(count("web_view[0].navigate("), 1);
}

TEST_F(Form1Test, LoadStepCallsInOrderWithAFreshHandleEachTime) {
  Form1 form(host, user32, page_addresses("127.0.0.1:8631", "127.0.0.1:8632"), kBackdrop);
  host.calls.clear();
  EXPECT_EQ(form.run(), 0);
  // ElementsAre matches the whole log, so an extra, missing or swapped call fails. The handle is
  // asked for again before each User32 call.
  EXPECT_THAT(
      host.calls,
      ElementsAre("run()",
                  "web_view[0].navigate(http://127.0.0.1:8631/index.php?c=code&id=31&icon=1&num=3)",
                  "set_background_colour(0xff0000)", "window_handle()",
                  "GetWindowLongA(0x1234, -20)", "window_handle()",
                  "SetWindowLongA(0x1234, -20, 0x80100)", "window_handle()",
                  "SetLayeredWindowAttributes(0x1234, 0xff0000, 0, 1)",
                  "web_view[1].navigate(http://127.0.0.1:8632/)", "add_timer(2000) -> timer0",
                  "add_timer(60000) -> timer1", "add_timer(2000) -> timer2"));
  EXPECT_TRUE(host.errors().empty());
  EXPECT_EQ(user32.colour_key(), Form1::kKeyColour);
}

TEST_F(Form1Test, RefreshTickWaitsNudgesThenUpdatesTheScene) {
  start();
  // The tick due at 2 s finds the page busy and has to wait about 100 ms.
  web().is_busy = [&] { return host.now() < 2100ms; };
  std::vector<std::pair<int, int>> pointer_while_busy;
  host.on_pending_events = [&] { pointer_while_busy.push_back(user32.pointer()); };
  host.advance(2s);
  // Each() also holds for an empty list, so without this check the next one could pass with no
  // wait at all.
  EXPECT_FALSE(pointer_while_busy.empty()) << "the tick did not wait for the page";
  EXPECT_THAT(pointer_while_busy, Each(std::make_pair(0, 0))) << "a nudge while the page is busy";
  EXPECT_EQ(user32.pointer(), std::make_pair(500, 500));
  EXPECT_EQ(user32.releases(), 1);
  EXPECT_EQ(host.text(ViewId{2}), kSunnyPage);
  EXPECT_EQ(host.picture_source(ViewId{1}), "/opt/velumo/sunny.jpg");
  // The pointer is put in place and released before the page is read.
  const int moved = first("SetCursorPos(500, 500)"), released = first("mouse_event(4, 0, 0, 0, 0)");
  // first() gives -1 for a call that is not in the log, which would satisfy the comparison below.
  ASSERT_GE(moved, 0);
  EXPECT_LT(moved, released);
  EXPECT_LT(released, first("web_view[0].element_count()"));
}

TEST_F(Form1Test, TicksEveryTwoSecondsForAMinuteThenNeverAgain) {
  start();
  host.advance(1999ms);
  EXPECT_EQ(nudges(), 0);
  host.advance(1ms);
  EXPECT_EQ(nudges(), 1);
  host.advance(58s);  // now at 60 s, where the last refresh tick and the stop tick fall together
  // Ticks at 2, 4, ..., 60 s make 30, so the one that falls together with the stop tick still
  // runs.
  EXPECT_EQ(nudges(), 30);
  EXPECT_EQ(updates(), 30);

  // With a different page in place, a stray tick would also change the picture, not just the
  // counts.
  web().document = std::vector<PageElement>{{"HTML", "<p>\u96ea</p>"}};  // the page changes: 雪
  host.advance(10min);
  EXPECT_EQ(nudges(), 30);
  EXPECT_EQ(updates(), 30);
  EXPECT_EQ(host.picture_source(ViewId{1}), "/opt/velumo/sunny.jpg");
  EXPECT_EQ(count("stop_timer(timer0)"), 11)
      << "Timer2 stays on: at 1, 2, ..., 11 min it switches Timer1 off";
}

TEST_F(Form1Test, BusyPageHoldsTheTickAndNoSecondTickStarts) {
  start();
  // The tick of 2 s waits until 7 s; those due at 4 s and 6 s fall inside that wait and must not
  // start.
  web().is_busy = [&] { return host.now() < 7s; };
  host.advance(7500ms);
  EXPECT_EQ(nudges(), 1);
  EXPECT_EQ(updates(), 1);
  // Over 100 rounds in a 5 s wait means the events are handled at least every 50 ms on average.
  EXPECT_GT(count("process_pending_events()"), 100);
  host.advance(500ms);  // the tick due at 8 s is the first one to start after the wait
  EXPECT_EQ(nudges(), 2);
}

TEST_F(Form1Test, StopTickDuringAWaitLetsThatTickFinishAndNoneAfter) {
  start();
  // The tick of 2 s is still waiting when the stop tick comes at 60 s, and it finishes at 65 s.
  web().is_busy = [&] { return host.now() < 65s; };
  host.advance(70s);
  EXPECT_EQ(count("stop_timer(timer0)"), 1);
  EXPECT_EQ(nudges(), 1);
  EXPECT_EQ(updates(), 1);
  EXPECT_FALSE(host.timer_running(TimerId{0}));
  host.advance(5min);
  EXPECT_EQ(nudges(), 1);
}

TEST_F(Form1Test, FailureInPlayReachesTheHostOnceAndTheNextTickRunsAgain) {
  start();
  host.remove_file("/opt/velumo/sunny.jpg");
  host.advance(2s);
  ASSERT_EQ(host.errors().size(), 1u);
  EXPECT_THAT(host.errors()[0], HasSubstr("/opt/velumo/sunny.jpg"));
  // The picture stays broken: every tick tries it, and says nothing more.
  host.advance(6s);
  // The ticks at 2, 4, 6 and 8 s each try the picture, yet only the first failure is reported.
  EXPECT_EQ(count("load_picture(/opt/velumo/sunny.jpg)"), 4);
  EXPECT_EQ(host.errors().size(), 1u);
  // Another failure is said.
  web().document = std::vector<PageElement>{{"HTML", "<body>\u96ea</body>"}};  // 雪
  host.remove_file("/opt/velumo/snowy.jpg");
  host.advance(2s);
  ASSERT_EQ(host.errors().size(), 2u);
  EXPECT_THAT(host.errors()[1], HasSubstr("/opt/velumo/snowy.jpg"));
  // Mended, the scene shows; broken again after that, it is said again.
  web().document = std::vector<PageElement>{{"HTML", kSunnyPage}};
  host.add_file("/opt/velumo/sunny.jpg");
  host.advance(2s);
  EXPECT_EQ(host.errors().size(), 2u);
  EXPECT_EQ(host.picture_source(ViewId{1}), "/opt/velumo/sunny.jpg");
  host.remove_file("/opt/velumo/sunny.jpg");
  host.advance(2s);
  // The message is the same as the first one, but the scene was shown in between, so it counts as
  // new.
  EXPECT_EQ(host.errors().size(), 3u);
  // Seven ticks in 14 s: a failure does not stop the timer.
  EXPECT_EQ(nudges(), 7);
}

// The watch's rule has tests of its own; here: it watches the radio page and
// only that one, and reloads it at the radio's address.
TEST_F(Form1Test, RadioPageThatGoesSilentIsLoadedAgainTheWeatherPageNever) {
  start();
  FakeWebView& player = host.web_view(1);
  player.page_sound = [&] { return host.now() < 5s ? PageSound::plays : PageSound::silent; };
  // The weather page is silent from the start, so it would be reloaded as well if the watch looked
  // at it.
  web().page_sound = [] { return PageSound::silent; };
  // The extra kLookEvery is there because the silence is only noticed at the next look after the
  // wait has run out.
  host.advance(5s + RadioWatch::kFirstWait + RadioWatch::kLookEvery);
  EXPECT_EQ(count("web_view[1].reload(http://radio.test:8632/)"), 1);
  EXPECT_EQ(count("web_view[0].sound()"), 0);
  host.advance(10min);
  EXPECT_EQ(count("web_view[0].reload("), 0);
  EXPECT_EQ(count("web_view[0].navigate("), 0);
  EXPECT_GT(count("web_view[1].reload(http://radio.test:8632/)"), 4);
  EXPECT_EQ(count("web_view[1].navigate("), 0) << "the watch reloads, it does not navigate anew";
}

}  // namespace
}  // namespace velumo

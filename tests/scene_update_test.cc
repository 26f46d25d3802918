/*
 * Runs `velumo::play` against a fake host and a fake web view, and checks the captured markup, the
 * pictures loaded and the backdrop left showing. A run walks the page's elements to the first
 * `HTML` one, puts its markup in the text field, then loads a picture for each table keyword found
 * in that markup. Both fakes write to one call log, `host.calls`, from which the tests read what
 * was tried and in what order. Tests set the page before calling `play()`; a run that cannot
 * finish throws `Error`.
 */
#include "scene/scene_update.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "scene/scene_rules.h"
#include "tests/fakes/fake_widget_host.h"

namespace velumo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FakeWebView;
using testing::FakeWidgetHost;
using ::testing::HasSubstr;

constexpr const char* kDefault = "default backdrop";

// One page whose root element holds `markup`, after a comment and before a
// head and a body, the way an engine lists them.
std::vector<PageElement> page(const std::string& markup) {
  // The root sits at index 1, which is why the failure case below names `inner_html(1)`.
  return {{"!", ""}, {"HTML", markup}, {"HEAD", ""}, {"BODY", markup}};
}

// A host with the four pictures beside the executable, a text field holding
// "Text1", a picture view showing the default backdrop and one web view.
class SceneUpdateTest : public ::testing::Test {
 protected:
  SceneUpdateTest() {
    // Taking the names from the rule table gives every rule its file, so a load fails only where a
    // test removes one.
    for (const SceneRule& rule : kSceneRules) add_picture(rule.file_name);
    back =
        host.add_picture_view(0, 8, std::make_unique<testing::FakePicture>(kDefault, 1920, 1080));
    txt = host.add_text_field({256, 80, 81, 33}, true, "Text1");
  }

  void add_picture(TextView file_name) {
    // Rule file names start with a slash, so the directory is joined to them without a separator.
    host.add_file(std::string(FakeWidgetHost::kProgramDirectory) + std::string(file_name));
  }

  void play() { velumo::play(host, {web, txt, back}); }

  // The pictures loaded since the last call, as file names.
  std::vector<std::string> loaded() {
    // Keeps what follows the directory and drops the closing parenthesis: a logged load of the
    // directory plus "/sunny.jpg" comes out as "/sunny.jpg". Failed loads are in the log too.
    std::vector<std::string> files;
    const std::string prefix = "load_picture(" + std::string(FakeWidgetHost::kProgramDirectory);
    for (const std::string& call : host.calls) {
      if (call.starts_with(prefix))
        files.push_back(call.substr(prefix.size(), call.size() - prefix.size() - 1));
    }
    // Empties the whole shared log, the web view's calls included, so a test that needs those must
    // read `host.calls` first.
    host.calls.clear();
    return files;
  }

  std::string shown() { return host.picture_source(back); }

  FakeWidgetHost host;
  // Must stay declared after `host`: it is built with the address of that object's log.
  FakeWebView web{"web", &host.calls};
  ViewId back{};
  ViewId txt{};
};

TEST(SceneRules, TableOrderAndFiles) {
  // Fatal on a mismatch, because the lines below index all four entries.
  ASSERT_EQ(kSceneRules.size(), 4u);
  // Byte for byte: the keywords are the UTF-8 forms of U+6674, U+591A U+4E91, U+96E8, U+96EA.
  EXPECT_EQ(kSceneRules[0].keyword, "\xe6\x99\xb4");
  EXPECT_EQ(kSceneRules[1].keyword, "\xe5\xa4\x9a\xe4\xba\x91");
  EXPECT_EQ(kSceneRules[2].keyword, "\xe9\x9b\xa8");
  EXPECT_EQ(kSceneRules[3].keyword, "\xe9\x9b\xaa");
  EXPECT_EQ(kSceneRules[0].file_name, "/sunny.jpg");
  // The two similar names are different files: "/rain.jpg" goes with the second keyword,
  // "/rainy.jpg" with the third.
  EXPECT_EQ(kSceneRules[1].file_name, "/rain.jpg");
  EXPECT_EQ(kSceneRules[2].file_name, "/rainy.jpg");
  EXPECT_EQ(kSceneRules[3].file_name, "/snowy.jpg");
}

struct PageCase {
  const char* name;
  std::vector<PageElement> document;
  std::string txt;                  // what the text field holds afterwards
  std::vector<std::string> loaded;  // the pictures loaded, in order
  std::string shown;                // the picture the backdrop shows
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw contents.
void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

const std::string kDir(FakeWidgetHost::kProgramDirectory);

class PageCaseTest : public SceneUpdateTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageCaseTest, CapturesMarkupAndPicksBackdrop) {
  const PageCase& c = GetParam();
  web.document = c.document;
  play();
  EXPECT_EQ(host.text(txt), c.txt);
  EXPECT_THAT(loaded(), ElementsAreArray(c.loaded));
  EXPECT_EQ(shown(), c.shown);
  // Reached by the cases with no root or no keyword as well: finding nothing is not an error.
  EXPECT_THAT(host.errors(), ::testing::IsEmpty());
}

const std::string kSunny = "<body>\u4eca\u5929 \u6674 25\u00b0</body>";              // 今天 晴
// Holds both the second and the third keyword, so two pictures are loaded and the later one stays.
const std::string kCloudyToRain = "<div>\u591a\u4e91\u8f6c\u96e8</div>";             // 多云转雨
const std::string kSunnyThenSnow = "<li>\u6674</li><li>\u9634</li><li>\u96ea</li>";  // 晴 阴 雪
// The search covers raw markup, not visible text, so a keyword in a script or an attribute is
// enough to match.
const std::string kRainInScript =
    "<script>var icon = '\u96e8';</script><img alt=\"\u96e8\"><p>\u9634</p>";  // 雨 hidden, 阴
                                                                               // shown
const std::string kOvercast = "<p>\u9634 18\u00b0</p>";                        // 阴: no rule

// With no element tagged exactly `HTML`, the field is emptied, not left at "Text1", and the
// backdrop stays. In FirstRootWins the second root holds a keyword, but the walk has already ended
// at the first.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageCaseTest,
    ::testing::Values(
        PageCase{"OnlySunny", page(kSunny), kSunny, {"/sunny.jpg"}, kDir + "/sunny.jpg"},
        PageCase{"CloudyTurningToRain",
                 page(kCloudyToRain),
                 kCloudyToRain,
                 {"/rain.jpg", "/rainy.jpg"},
                 kDir + "/rainy.jpg"},
        PageCase{"SunnyAndSnowSnowWins",
                 page(kSunnyThenSnow),
                 kSunnyThenSnow,
                 {"/sunny.jpg", "/snowy.jpg"},
                 kDir + "/snowy.jpg"},
        PageCase{"RainOnlyInScriptAndAttribute",
                 page(kRainInScript),
                 kRainInScript,
                 {"/rainy.jpg"},
                 kDir + "/rainy.jpg"},
        PageCase{"NoWordKeepsBackdrop", page(kOvercast), kOvercast, {}, kDefault},
        PageCase{"EmptyElementList", {}, "", {}, kDefault},
        PageCase{
            "LowerCaseRootDoesNotMatch", {{"html", kSunny}, {"body", kSunny}}, "", {}, kDefault},
        PageCase{"NoRootAtAll", {{"svg", kSunny}, {"g", kSunny}}, "", {}, kDefault},
        PageCase{"RootAtIndexTwo",
                 {{"A", ""}, {"B", ""}, {"HTML", kSunny}},
                 kSunny,
                 {"/sunny.jpg"},
                 kDir + "/sunny.jpg"},
        PageCase{
            "FirstRootWins", {{"HTML", kOvercast}, {"HTML", kSunny}}, kOvercast, {}, kDefault}),
    [](const auto& info) { return std::string(info.param.name); });

// The root is at index 2, so three tags and one markup are read; the elements at 3 and 4 are not
// touched.
TEST_F(SceneUpdateTest, WalkReadsCountOnceAndStopsAtTheRoot) {
  web.document = {{"A", ""}, {"B", ""}, {"HTML", kSunny}, {"HTML", "later"}, {"X", ""}};
  play();
  std::vector<std::string> web_calls;
  for (const std::string& call : host.calls) {
    if (call.starts_with("web.")) web_calls.push_back(call);
  }
  EXPECT_THAT(web_calls, ElementsAre("web.element_count()", "web.tag_name(0)", "web.tag_name(1)",
                                     "web.tag_name(2)", "web.inner_html(2)"));
}

// Showing the same picture already does not spare a load. The first `loaded()` cleared the log, so
// the second reports the overcast run alone.
TEST_F(SceneUpdateTest, PictureIsReloadedOnEveryRunAndKeptWhenNoWordMatches) {
  web.document = page(kSunny);
  play();
  play();
  EXPECT_THAT(loaded(), ElementsAre("/sunny.jpg", "/sunny.jpg"));

  web.document = page(kOvercast);
  play();
  EXPECT_THAT(loaded(), ::testing::IsEmpty());
  EXPECT_EQ(shown(), kDir + "/sunny.jpg");
  EXPECT_EQ(host.text(txt), kOvercast);
}

// The markup matches three rules. The first picture is shown, the second load throws, and the
// third is not reached; the text stays because it was written before any picture was loaded.
TEST_F(SceneUpdateTest, MissingPictureEndsTheRunAndKeepsWhatWasDone) {
  host.remove_file(kDir + "/rain.jpg");
  const std::string markup = "\u6674 \u591a\u4e91 \u96e8";  // 晴 多云 雨
  web.document = page(markup);

  try {
    play();
    FAIL() << "play() did not throw";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr(kDir + "/rain.jpg"));
    EXPECT_THAT(error.what(), HasSubstr("No such file or directory"));
  }
  EXPECT_THAT(loaded(), ElementsAre("/sunny.jpg", "/rain.jpg"));  // "/rainy.jpg" not tried
  EXPECT_EQ(shown(), kDir + "/sunny.jpg");
  EXPECT_EQ(host.text(txt), markup);
}

struct WalkFailure {
  const char* name;
  // `nullopt` stands for having no document, which makes the run throw; an empty list is a page
  // without elements, which does not.
  std::optional<std::vector<PageElement>> document;
  // The web view call that fails, written as in the log but without the leading "web.".
  std::string fail_on;
};

void PrintTo(const WalkFailure& c, std::ostream* out) { *out << c.name; }

class WalkFailureTest : public SceneUpdateTest,
                        public ::testing::WithParamInterface<WalkFailure> {};

// The fixture's starting values must survive: the text field is written only once the root's
// markup has been read.
TEST_P(WalkFailureTest, KeepsEarlierTextAndPicture) {
  web.document = GetParam().document;
  web.fail_on = GetParam().fail_on;
  EXPECT_THROW(play(), Error);
  EXPECT_EQ(host.text(txt), "Text1");
  EXPECT_EQ(shown(), kDefault);
}

// ElementGoneMidway fails at index 1, before the root at index 2, so a failed tag read ends the
// walk and is not skipped over.
INSTANTIATE_TEST_SUITE_P(
    Walks, WalkFailureTest,
    ::testing::Values(WalkFailure{"NoDocument", std::nullopt, ""},
                      WalkFailure{"ElementGoneMidway",
                                  std::vector<PageElement>{{"A", ""}, {"B", ""}, {"HTML", kSunny}},
                                  "tag_name(1)"},
                      WalkFailure{"RootMarkupUnreadable", page(kSunny), "inner_html(1)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velumo

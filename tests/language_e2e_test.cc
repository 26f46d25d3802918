// The program speaks its user's language: Chinese under a Chinese locale,
// English under any other, chosen by LANGUAGE, LC_ALL, LC_MESSAGES and LANG
// as every desktop program's language is. No display: what is said before
// a window opens, and the line of a start that finds none.
#include <libintl.h>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/rules/translate.h"
#include "tests/support/gui_support.h"
#include "tests/support/program.h"

namespace velumo {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace velumo::testing;

constexpr const char* kProgram = VELUMO_PROGRAM;

std::string read_text(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, got);
    std::fclose(file);
  }
  return text;
}

// What the built catalog says for `english` in Chinese: the help's and the
// options' texts are looked up here, so that these tests hold whatever
// their translations are.
std::string chinese(const char* english) {
  const std::string before = std::setlocale(LC_MESSAGES, nullptr);
  bindtextdomain("velumo", VELUMO_LOCALE_DIR);
  bind_textdomain_codeset("velumo", "UTF-8");
  std::setlocale(LC_MESSAGES, "zh_CN.UTF-8");
  std::string found = dgettext("velumo", english);
  std::setlocale(LC_MESSAGES, before.c_str());
  return found;
}

// The line of a start with no display to open, in each language, as the
// catalog has it.
const std::string kNoDisplay =
    "velumo: cannot open a display: tried Wayland \"wayland-0\" (WAYLAND_DISPLAY is not set) "
    "and X11 (DISPLAY is not set)\n";
const std::string kNoDisplayInChinese =
    "velumo: 无法打开显示器：已尝试 Wayland \"wayland-0\"（未设置 WAYLAND_DISPLAY） 和 X11"
    "（未设置 DISPLAY）\n";

// The language variables of one start; nothing is unset.
struct Locale {
  const char* name;
  std::optional<std::string> language, lc_all, lc_messages, lang;
  bool chinese;
};

class LanguageTest : public ::testing::Test {
 protected:
  struct Ended {
    std::optional<int> status;
    std::string out, err;
  };

  // Runs Velumo with `arguments` and no display under `locale`, in a
  // session of its own (no settings file, no compositor to find), to its end.
  Ended run(const Locale& locale, const std::vector<std::string>& arguments) {
    std::optional<Program> velumo;
    {
      const ScopedVariable language("LANGUAGE", locale.language);
      const ScopedVariable lc_all("LC_ALL", locale.lc_all);
      const ScopedVariable lc_messages("LC_MESSAGES", locale.lc_messages);
      const ScopedVariable lang("LANG", locale.lang);
      const ScopedVariable config_home("XDG_CONFIG_HOME", config.path().string());
      const ScopedVariable runtime_dir("XDG_RUNTIME_DIR", runtime.path().string());
      velumo.emplace(kProgram,
                     std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY", "GDK_BACKEND"},
                     arguments, out.file("stdout"));
    }
    Ended ended;
    ended.status = velumo->wait_exit(10s);
    ended.out = read_text(out.file("stdout"));
    ended.err = velumo->stderr_text();
    return ended;
  }

  TempDir config, runtime, out;
};

const Locale kChinese{"LangChinese", {}, {}, {}, "zh_CN.UTF-8", true};
const Locale kEnglish{"LangC", {}, {}, {}, "C", false};

constexpr const char* kAbout = "Velumo: a weather backdrop with background radio.";

TEST_F(LanguageTest, TheCatalogTranslatesTheTextsComparedBelow) {
  // Else the tests below would compare English with English.
  EXPECT_EQ(chinese("cannot open a display: {0}"), "无法打开显示器：{0}");
  for (const char* english : {kAbout, "unknown option", "usage: {0}"})
    EXPECT_NE(chinese(english), english);
}

TEST_F(LanguageTest, EachLocaleVariableChoosesTheLanguageOfTheHelpAndOfTheLines) {
  const Locale cases[] = {
      kChinese,
      kEnglish,
      {"LanguageOverAnEnglishLang", "zh_CN:en", {}, {}, "en_US.UTF-8", true},
      {"LcMessagesOverLang", {}, {}, "zh_CN.UTF-8", "C.UTF-8", true},
      {"LcAllOverAChineseLang", {}, "C", {}, "zh_CN.UTF-8", false},
      {"LcAllOverAChineseLcMessages", {}, "en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", false},
  };
  for (const Locale& c : cases) {
    SCOPED_TRACE(c.name);
    const Ended help = run(c, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_THAT(help.out,
                HasSubstr("\n" + (c.chinese ? chinese(kAbout) : std::string(kAbout)) + "\n"));
    EXPECT_THAT(help.out, HasSubstr("  --place NAME|LAT,LON"));  // options stay as they are

    const Ended started = run(c, {});
    EXPECT_EQ(started.status, 1);
    EXPECT_EQ(started.err, c.chinese ? kNoDisplayInChinese : kNoDisplay);
  }
}

TEST_F(LanguageTest, ABadOptionIsRefusedInChineseWithStatusTwo) {
  const Ended english = run(kEnglish, {"--bogus"});
  const Ended refused = run(kChinese, {"--bogus"});
  EXPECT_EQ(english.status, 2);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_THAT(refused.err, StartsWith("velumo: --bogus: " + chinese("unknown option") + "\n"));
  // Then the usage line, whose options are never translated.
  const std::string usage = english.err.substr(english.err.find('\n') + 1);
  ASSERT_THAT(usage, StartsWith("usage: velumo [--weather-host HOST[:PORT]]"));
  const std::string options = usage.substr(usage.find("velumo ["));
  EXPECT_EQ(refused.err.substr(refused.err.find('\n') + 1),
            fill(chinese("usage: {0}"), {options.substr(0, options.size() - 1)}) + "\n");
}

}  // namespace
}  // namespace velumo

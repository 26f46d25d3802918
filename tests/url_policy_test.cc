/*
 * Checks which addresses may be opened, how a scheme and an own page's name are read out of an
 * address, and where a reported line goes. The address tests are tables and single calls that keep
 * no state. The two report tests share one pointer to a local list of lines: each points it at its
 * list, installs its own log or writer, reports, puts the earlier one back and reports again, and
 * that second line must not arrive.
 */
#include "platform/rules/url_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rules/report.h"

namespace velumo {
namespace {

TEST(UrlPolicy, OpensTheWebAndRefusesTheRest) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8631/index.php?c=code&id=31", true},
      {"https://weather.example.com/", true},
      {"HTTP://Host/", true},  // schemes compare in any case
      {"about:blank", true},
      {"data:text/html,<p>x</p>", true},
      {"blob:http://host/5f0c-4d", true},
      {"velumo://weather/", true},  // Velumo's own pages
      {"Velumo://radio/", true},
      {"file:///C:/Windows/win.ini", false},
      {"FILE://server/share", false},
      {"javascript:alert(1)", false},
      {"mailto:a@example.com", false},
      {"ms-settings:privacy", false},
      {"res://ieframe.dll/navcancl.htm", false},
      {"vbscript:msgbox", false},
      {"c:\\windows\\win.ini", false},  // a drive letter is a scheme of its own: refused
      {"\\\\server\\share\\page.htm", false},
      {"//host/page", false},
      {"http", false},
      {":http://host/", false},
      {" http://host/", false},  // a scheme starts with a letter
      {"ht tp://host/", false},
      {"1http://host/", false},
      {"http\xc3\xa9://host/", false},
      {"", false},
  };
  // One loop runs the whole table and goes on after a failure, so the address is printed to tell
  // which case failed.
  for (const Case& c : cases) EXPECT_EQ(navigation_allowed(c.url), c.allowed) << c.url;
}

TEST(UrlPolicy, SchemeIsWhatStandsBeforeTheColonInLowerCase) {
  EXPECT_EQ(url_scheme("HTTPS://host/"), "https");
  EXPECT_EQ(url_scheme("view-source+x.y:z"), "view-source+x.y");
  // No colon means no scheme. In the next case there is a colon, but a slash stands first and a
  // scheme must start with a letter.
  EXPECT_EQ(url_scheme("no scheme"), std::nullopt);
  EXPECT_EQ(url_scheme("/path:with-colon"), std::nullopt);
}

TEST(UrlPolicy, OwnPageNameIsTheHostOfAnAddressOfVelumosOwn) {
  struct Case {
    const char* url;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"velumo://weather/", "weather"},
      {"VELUMO://radio-2/", "radio-2"},  // the scheme in any case
      {"velumo://weather", std::nullopt},
      {"velumo://Weather/", std::nullopt},  // a name is in lower case
      {"velumo:///", std::nullopt},
      {"velumo:/weather/", std::nullopt},
      {"velumo://weather/index.html", std::nullopt},
      {"velumo://weather/?x=1", std::nullopt},
      {"velumo://weather/#top", std::nullopt},
      {"velumo://wea ther/", std::nullopt},
      {"velumo://wea.ther/", std::nullopt},
      {"velumo://user@weather/", std::nullopt},
      {"velumo://weather:80/", std::nullopt},
      {"velumo://%77eather/", std::nullopt},
      {"velumox://weather/", std::nullopt},
      {"http://weather/", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(own_page_name(c.url), c.name) << c.url;
  // A name may have 63 characters; with 64 the address has no name at all.
  EXPECT_EQ(own_page_name("velumo://" + std::string(63, 'a') + "/"), std::string(63, 'a'));
  EXPECT_EQ(own_page_name("velumo://" + std::string(64, 'a') + "/"), std::nullopt);
}

// The log and the writer are lambdas without captures, so they reach a test's local list through
// this pointer. It must be set before they are installed and cleared only after the earlier ones
// are back.
std::vector<std::string>* logged = nullptr;

TEST(Report, GoesToTheLogThatIsSetAndToNoneAfter) {
  std::vector<std::string> lines;
  logged = &lines;
  const ReportLog before =
      set_report_log([](TextView line) noexcept { logged->emplace_back(line); });
  report("loading page x: the server answered 500");
  set_report_log(before);
  report("not logged");
  // The log gets the bare text, without the prefix and line break that the writer gets in the next
  // test.
  EXPECT_EQ(lines, std::vector<std::string>{"loading page x: the server answered 500"});
  logged = nullptr;
}

TEST(Report, GoesThroughTheWriterThatIsSetWithItsPrefixAndLineBreak) {
  std::vector<std::string> lines;
  logged = &lines;
  const ReportWriter before =
      set_report_writer([](TextView line) noexcept { logged->emplace_back(line); });
  report("无法打开显示器");
  set_report_writer(before);
  report("written as it is");
  EXPECT_EQ(lines, std::vector<std::string>{"velumo: 无法打开显示器\n"});
  logged = nullptr;
}

}  // namespace
}  // namespace velumo

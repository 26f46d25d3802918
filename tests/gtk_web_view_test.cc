// GtkWebView against a real engine and a real HTTP server on 127.0.0.1.
#include "platform/gtk/gtk_web_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/gtk/gtk_widget_host.h"
#include "tests/support/gui_support.h"
#include "tests/support/test_server.h"

namespace velumo::gtk {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;
using velumo::testing::pump_until;
using velumo::testing::TestPage;
using velumo::testing::TestServer;

constexpr const char* kHtmlPage =
    "<!DOCTYPE html><html><head><title>w</title><style>p{color:red}</style></head>"
    "<body><p class=\"\xe9\x9b\xa8\">\xe6\x99\xb4</p><script>var x = 1;</script></body></html>";
constexpr const char* kXhtmlPage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>w</title></head>"
    "<body><p>\xe9\x9b\xaa</p></body></html>";

class GtkWebViewTest : public ::testing::Test {
 protected:
  GtkWebViewTest() {
    host.create_window("Velumo", {98, 97, 832, 691});
    web = static_cast<GtkWebView*>(&host.add_web_view({176, 160, 161, 129}, true));
    host.show();
  }

  // Loads `page` and waits until the view is idle.
  void load(const TestPage& page, const std::string& path = "/page") {
    server.serve(path, page);
    web->navigate(server.url(path));
    ASSERT_TRUE(pump_until([&] { return !web->busy(); })) << "the page did not load";
  }

  TestServer server;
  GtkWidgetHost host;
  GtkWebView* web = nullptr;
};

TEST_F(GtkWebViewTest, BusyFromNavigationUntilTheSlowPageHasLoaded) {
  server.serve("/slow", {.body = kHtmlPage, .delay = 800ms});
  web->navigate(server.url("/slow"));
  EXPECT_TRUE(web->busy());
  EXPECT_TRUE(pump_until([&] { return server.requests("/slow") == 1; }));
  EXPECT_TRUE(web->busy()) << "busy while the answer is held back";
  EXPECT_TRUE(pump_until([&] { return !web->busy(); }));
  EXPECT_EQ(web->tag_name(0), "HTML");
}

TEST_F(GtkWebViewTest, BusyEndsWhenTheLoadFails) {
  web->navigate("http://127.0.0.1:1/");  // nothing listens there
  EXPECT_TRUE(web->busy());
  EXPECT_TRUE(pump_until([&] { return !web->busy(); }));
}

struct WalkCase {
  const char* name;
  TestPage page;
  std::optional<std::size_t> root;  // where the element named "HTML" stands
  std::string first_tag;
  std::string root_markup_holds;
};

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

class WalkTest : public GtkWebViewTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTest, ReadsTheLiveDocumentAndWalksAsElementByElement) {
  const WalkCase& c = GetParam();
  load(c.page);
  const std::size_t count = web->element_count();
  EXPECT_GE(count, 5u);
  EXPECT_EQ(web->tag_name(0), c.first_tag);
  // The one-trip walk finds what the walk element by element finds.
  EXPECT_EQ(web->find_element("HTML", count), c.root);
  EXPECT_EQ(web->WebView::find_element("HTML", count), c.root);
  if (c.root) {
    EXPECT_THAT(web->inner_html(*c.root), HasSubstr(c.root_markup_holds));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, WalkTest,
    ::testing::Values(
        WalkCase{
            "Html", {.body = kHtmlPage}, 0, "HTML", "<p class=\"\xe9\x9b\xa8\">\xe6\x99\xb4</p>"},
        WalkCase{"Xhtml",
                 {.content_type = "application/xhtml+xml", .body = kXhtmlPage},
                 std::nullopt,
                 "html",
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GtkWebViewTest, EachAccessMeetsTheDocumentCurrentAtThatMoment) {
  load({.body = "<html><body><p>a</p></body></html>"});
  const std::size_t before = web->element_count();
  load({.body = "<html><body><p>a</p><p>b</p><p>c</p></body></html>"}, "/second");
  EXPECT_EQ(web->element_count(), before + 2);
}

TEST_F(GtkWebViewTest, FailuresRaiseOurErrorWithAClearReason) {
  try {
    web->element_count();
    FAIL() << "no page is loaded, yet the view answered";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("no page is loaded"));
  }
  load({.body = kHtmlPage});
  const std::size_t count = web->element_count();
  try {
    web->tag_name(count + 3);
    FAIL() << "an element past the end was read";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("there is no element"));
  }
  EXPECT_THROW(web->find_element("NOT-THERE", count + 3), Error)
      << "an element that no longer exists";
  EXPECT_THROW(web->inner_html(count), Error);
}

TEST_F(GtkWebViewTest, PageScriptsCannotStandInForTheDocument) {
  load({.body =
            "<html><head><script>"
            "Object.defineProperty(Element.prototype, 'tagName', {get() { return 'HTML'; }});"
            "Object.defineProperty(Element.prototype, 'innerHTML', {get() { return 'forged'; }});"
            "</script></head><body><p>\xe9\x9b\xaa</p></body></html>"});
  EXPECT_EQ(web->tag_name(1), "HEAD");
  EXPECT_THAT(web->inner_html(0), HasSubstr("\xe9\x9b\xaa"));
}

}  // namespace
}  // namespace velumo::gtk

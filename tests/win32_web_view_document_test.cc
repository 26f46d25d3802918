// Win32WebView on a stand-in for the web browser control: how it reads a
// document, follows a navigation, refuses what pages may not do, and
// releases every reference. Runs under Wine, which has no HTML engine here.
#include <exdispid.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <idispids.h>
#include <mshtmdid.h>
#include <ole2.h>
#include <urlmon.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/rules/report.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_widget_host.h"
#include "scene/scene_update.h"
#include "tests/win32/fake_browser.h"
#include "tests/win32/url_bind.h"

namespace velumo::win32 {
namespace {

using ::testing::ElementsAre;
using testing::FakeBrowserControl;
using testing::FakeElement;
using testing::FakePage;
using testing::Frame;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

// The log callback is a lambda without captures, so it reaches the running test's `lines` through
// this pointer. It is null while no fixture exists.
std::vector<std::string>* reported = nullptr;

// gtest builds a new fixture for each test, so a knob turned, a page shown or a line reported in
// one test does not reach the next.
class Win32WebViewDocumentTest : public ::testing::Test {
 protected:
  // OLE is started once for the suite, on the thread that runs the tests, since the views talk to
  // the control through COM there. The matching OleUninitialize runs after the last fixture is
  // gone.
  static void SetUpTestSuite() { OleInitialize(nullptr); }
  static void TearDownTestSuite() { OleUninitialize(); }

  Win32WebViewDocumentTest() {
    // The pointer is set before the callback is installed, and the destructor takes the two away
    // in the opposite order, so a line reported in between still finds a vector to go into.
    reported = &lines;
    set_report_log([](TextView line) noexcept { reported->emplace_back(line); });
    host.create_window("Velumo", {98, 97, 832, 691});
  }
  ~Win32WebViewDocumentTest() override {
    set_report_log(nullptr);
    reported = nullptr;
  }

  Win32WebView& add_view() {
    // The cast is unchecked. It holds because this host makes its web views as Win32WebView.
    return static_cast<Win32WebView&>(host.add_web_view({176, 160, 161, 129}, true));
  }
  // Shows `page` as the only document.
  void show(FakePage page) {
    // `shown` is an index into `pages`, and an empty `shown` stands for no document, so the two
    // are set together.
    control.pages = {std::move(page)};
    control.shown = 0;
  }
  // Handles events until `done` holds, for at most `limit`.
  template <typename Done>
  bool pump_until(Done done, std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The empty timer gives the loop an event every 20 ms, so that even if process_pending_events
    // waits for one, `done` and the deadline are still checked.
    const TimerId wake = host.add_timer(20ms, [] {});
    while (!done() && std::chrono::steady_clock::now() < end) host.process_pending_events();
    host.stop_timer(wake);
    // Asked once more after the loop, so a condition that came true in the last round counts even
    // if the time ran out in that round.
    return done();
  }

  // Members are destroyed from the last to the first: the host with its views, then the control
  // those views use, then the lines. The order of these declarations matters.
  std::vector<std::string> lines;  // reported while the test ran
  FakeBrowserControl control;      // outlives the host and its views
  Win32WidgetHost host;
};

TEST_F(Win32WebViewDocumentTest, ReadsTheDocumentAsTheControlHandsItOut) {
  struct Case {
    const char* name;
    FakePage page;
    std::vector<std::string> tags;  // as the view reads them, in order
    // Index of the first element tagged HTML. When it is empty, root_markup is not compared.
    std::optional<std::size_t> root;
    std::string root_markup;  // UTF-8
  };
  const std::string replacement = "x\xef\xbf\xbdy";  // U+FFFD for the lone surrogate
  // EmbeddedNul gives its lengths explicitly, because a plain literal would end at the NUL. Its 4
  // wide characters become 6 bytes of UTF-8: one each for a, NUL and b, and three for U+96EA.
  const Case cases[] = {
      {"FirstHtmlInDocumentOrder",
       {{L"!", L""}, {L"HEAD", L""}, {L"HTML", L"<p>first</p>"}, {L"HTML", L"second"}},
       {"!", "HEAD", "HTML", "HTML"},
       2,
       "<p>first</p>"},
      {"NoHtmlElement", {{L"html", L"lower"}, {L"BODY", L"b"}}, {"html", "BODY"}, {}, ""},
      {"Empty", {}, {}, {}, ""},
      {"ChineseMarkup",
       {{L"HTML", L"<p>\u6674 \u591a\u4e91\u8f6c\u96e8 \u96ea</p>"}},
       {"HTML"},
       0,
       "<p>\xe6\x99\xb4 \xe5\xa4\x9a\xe4\xba\x91\xe8\xbd\xac\xe9\x9b\xa8 \xe9\x9b\xaa</p>"},
      {"EmbeddedNul",
       {{L"HTML", std::wstring(L"a\0b\u96ea", 4)}},
       {"HTML"},
       0,
       std::string("a\0b\xe9\x9b\xaa", 6)},
  };
  Win32WebView& web = add_view();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show(c.page);
    // Emptied for each page, so the type check at the end of the round covers the calls made for
    // this page alone.
    control.item_types.clear();
    ASSERT_EQ(web.element_count(), c.tags.size());
    std::vector<std::string> tags;
    for (std::size_t i = 0; i < c.tags.size(); ++i) tags.push_back(web.tag_name(i));
    EXPECT_EQ(tags, c.tags);
    // The match respects case: the lower-case html of NoHtmlElement is not found. In
    // FirstHtmlInDocumentOrder the answer is 2, the earlier of two HTML elements.
    const std::optional<std::size_t> root = web.find_element("HTML", c.tags.size());
    EXPECT_EQ(root, c.root);
    if (root) {
      EXPECT_EQ(web.inner_html(*root), c.root_markup);
    }
    EXPECT_EQ(control.live_page_objects(), 0) << "a document, list or element was not released";
    // The element list takes its index as a VARIANT, and the view has to pass it as a 32-bit
    // integer.
    for (VARTYPE type : control.item_types) EXPECT_EQ(type, VT_I4);
  }

  SCOPED_TRACE("LoneSurrogate");
  // The hex escape ends at y, which is no hex digit, so the text is x, the single unit D800, then
  // y.
  show({{L"HTML", L"x\xd800y"}});
  // Two outcomes pass: the surrogate replaced by U+FFFD, or an Error that names the element.
  // Either way the page objects must have been released.
  try {
    EXPECT_EQ(web.inner_html(0), replacement);
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("reading element 0 of the page"));
  }
  EXPECT_EQ(control.live_page_objects(), 0);
}

TEST_F(Win32WebViewDocumentTest, ReadsTheDocumentShownAtEachCall) {
  Win32WebView& web = add_view();
  // The second page has its HTML element at index 1 instead of 0, so a view that kept the first
  // document, or an index from it, would give wrong answers below.
  control.pages = {{{L"HTML", L"\u6674"}}, {{L"!", L""}, {L"HTML", L"\u96ea"}}};
  control.shown = 0;
  EXPECT_EQ(web.element_count(), 1u);
  control.shown = 1;
  EXPECT_EQ(web.tag_name(0), "!");
  EXPECT_EQ(web.inner_html(1), "\xe9\x9b\xaa");
  // With no document at all the count is an error, not 0. An empty document, by contrast, does
  // count 0.
  control.shown.reset();
  EXPECT_THROW(web.element_count(), Error);
  EXPECT_EQ(control.live_page_objects(), 0);
}

TEST_F(Win32WebViewDocumentTest, FailuresRaiseErrorsThatSayWhatAndWhy) {
  struct Case {
    const char* name;
    // A pointer to member, so that each row of the table names the one call of the fake that is to
    // fail.
    HRESULT FakeBrowserControl::*knob;
    HRESULT failure;
    std::string action, reason;
  };
  const Case cases[] = {
      {"GetAll", &FakeBrowserControl::get_all_result, E_ACCESSDENIED,
       "reading element 0 of the page", system_message(static_cast<unsigned long>(E_ACCESSDENIED))},
      {"Item", &FakeBrowserControl::item_result, E_OUTOFMEMORY, "reading element 0 of the page",
       system_message(static_cast<unsigned long>(E_OUTOFMEMORY))},
  };
  Win32WebView& web = add_view();
  show({{L"HTML", L"x"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control.*c.knob = c.failure;
    try {
      web.tag_name(0);
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.action(), c.action);
      EXPECT_EQ(error.reason(), c.reason);
      // Needed beside the comparison above: if the system had no text for the code, both sides
      // would be empty and still equal.
      EXPECT_FALSE(error.reason().empty());
    }
    // Restored before the next row, so that each case has a single failing call.
    control.*c.knob = S_OK;
    EXPECT_EQ(control.live_page_objects(), 0);
  }
  try {
    // The page has one element, so index 5 is out of range. No COM call failed here, and the
    // reason is the view's own text rather than a system message.
    web.tag_name(5);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.reason(), "there is no element 5");
  }
}

TEST_F(Win32WebViewDocumentTest, BusyFromNavigateUntilTheTopLevelDocumentIsComplete) {
  Win32WebView& web = add_view();
  EXPECT_FALSE(web.busy());
  // busy() joins two sources: the control's Busy property, tested first on its own, and the view's
  // own record of a navigation in progress, tested from here on with the control's flag off.
  control.control_busy = true;
  EXPECT_TRUE(web.busy()) << "the control's own Busy counts";
  control.control_busy = false;

  web.navigate("http://127.0.0.1:8631/index.php?c=code&id=31&icon=1&num=3");
  EXPECT_THAT(control.navigations,
              ElementsAre(L"http://127.0.0.1:8631/index.php?c=code&id=31&icon=1&num=3"));
  EXPECT_TRUE(web.busy()) << "the control says not busy at once after Navigate";
  control.document_complete(L"http://127.0.0.1:8631/frame.html", Frame::kChild);
  EXPECT_TRUE(web.busy()) << "a frame's document is not the page";
  // Without a frame argument the event is for the top-level document. Its null address does not
  // matter: the frame decides, not the address.
  control.document_complete(nullptr);
  EXPECT_FALSE(web.busy());

  web.navigate("http://127.0.0.1:8631/");
  EXPECT_TRUE(web.busy());
  control.navigate_error(L"http://127.0.0.1:8631/", 500);
  EXPECT_FALSE(web.busy()) << "a failed load ends the navigation";

  web.navigate("http://127.0.0.1:8631/");
  // The fake returns whether the view cancelled the navigation. No completion event follows a
  // cancelled one, so the view has to end its busy state at the refusal.
  EXPECT_TRUE(control.before_navigate(L"file:///C:/Windows/win.ini"));
  EXPECT_FALSE(web.busy()) << "a refused top-level navigation ends it too";
}

TEST_F(Win32WebViewDocumentTest, AFailedLoadIsTriedAgainWhateverAddressTheEventNames) {
  Win32WebView& web = add_view();
  web.navigate("http://Host");
  // False means the event was not cancelled: the view leaves a frame's failure to the control.
  EXPECT_FALSE(control.navigate_error(L"http://host/picture.png", 404, Frame::kChild));
  EXPECT_TRUE(web.busy()) << "a frame's failure is not the page's";
  EXPECT_TRUE(lines.empty());

  // The control rewrites the address it names.
  EXPECT_TRUE(control.navigate_error(L"http://host/", INET_E_RESOURCE_NOT_FOUND))
      << "no error page: the view tries again itself";
  EXPECT_THAT(lines, ElementsAre("loading http://Host: the server or the page was not found "
                                 "(0x800c0005); trying again every 3 s"));
  EXPECT_FALSE(web.busy());
  // The list still holds the first navigation, so a size of 2 means one retry. The default limit
  // of 15 s leaves ample room for the 3 s interval.
  ASSERT_TRUE(pump_until([&] { return control.navigations.size() == 2; }));
  // The retry uses the address given to navigate, not the one the event named.
  EXPECT_EQ(control.navigations[1], L"http://Host");
  EXPECT_TRUE(web.busy());

  // After a redirect the event names another address: the same failure again is said once.
  control.navigate_error(L"http://elsewhere.example/", INET_E_RESOURCE_NOT_FOUND);
  ASSERT_TRUE(pump_until([&] { return control.navigations.size() == 3; }));
  EXPECT_EQ(lines.size(), 1u);
  control.document_complete(L"http://elsewhere.example/");
  EXPECT_FALSE(web.busy());
}

TEST_F(Win32WebViewDocumentTest, RefusesWhatAPageMayNotOpen) {
  add_view();
  struct Case {
    const char* name;
    // Each event returns whether the view cancelled it, so one loop can compare navigations,
    // downloads and new windows alike.
    std::function<bool()> event;
    bool cancelled;
    std::string said;
  };
  // A refusal goes by scheme, whatever its case: FILE: is refused like file:. A null address is
  // refused too, and leaves two spaces in its message where the address would stand. A new window
  // is cancelled without a line in the log.
  const Case cases[] = {
      {"WebAddress", [&] { return control.before_navigate(L"http://127.0.0.1/next"); }, false, ""},
      {"DataAddress", [&] { return control.before_navigate(L"data:text/html,x", Frame::kChild); },
       false, ""},
      {"BlobAddress", [&] { return control.before_navigate(L"blob:http://h/1", Frame::kChild); },
       false, ""},
      {"OwnPage", [&] { return control.before_navigate(L"velumo://radio/"); }, false, ""},
      {"LocalFile", [&] { return control.before_navigate(L"file:///C:/Windows/win.ini"); }, true,
       "refused to open file:///C:/Windows/win.ini from a web page"},
      {"LocalFileInAFrame",
       [&] { return control.before_navigate(L"FILE://server/share", Frame::kChild); }, true,
       "refused to open FILE://server/share from a web page"},
      {"NullAddress", [&] { return control.before_navigate(nullptr); }, true,
       "refused to open  from a web page"},
      {"Download", [&] { return control.file_download(false); }, true,
       "refused a download from a page"},
      {"PageShownByTheControl", [&] { return control.file_download(true); }, false, ""},
      {"NewWindow", [&] { return control.new_window(L"http://127.0.0.1/popup"); }, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    EXPECT_EQ(c.event(), c.cancelled);
    EXPECT_EQ(lines,
              c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said});
  }
  // An event the view does not handle is answered as an unknown member, not silently accepted.
  EXPECT_EQ(control.unknown_event(DISPID_STATUSTEXTCHANGE), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(control.live_objects(), 1) << "only the control itself: every frame was released";
}

// A page of Velumo's own is navigated to, followed and tried again as any
// page, and bound through the velumo: protocol while a view that served lives.
TEST_F(Win32WebViewDocumentTest, OwnPageLoadsAsAnyPageWhileItsViewLives) {
  const auto binds = [](const wchar_t* url) { return testing::bind_as_the_control_does(url).ok(); };
  {
    // A local view instead of one added to the host, so that its life ends with this block and the
    // last check can run after it.
    Win32WebView web(host.hwnd(), RECT{0, 0, 100, 100}, true);
    web.serve("velumo://weather/", "<p>\xe9\x9b\xaa</p>");
    // serve accepts addresses of the velumo: scheme and throws for a file address.
    EXPECT_THROW(web.serve("file:///C:/Windows/win.ini", "x"), Error);
    web.navigate("velumo://weather/");
    EXPECT_THAT(control.navigations, ElementsAre(L"velumo://weather/"));
    EXPECT_TRUE(web.busy());
    const testing::BoundPage page = testing::bind_as_the_control_does(L"velumo://weather/");
    EXPECT_TRUE(page.ok());
    // The served bytes begin with EF BB BF, the UTF-8 byte order mark, followed by the markup as
    // it was given.
    EXPECT_EQ(page.bytes, "\xef\xbb\xbf<p>\xe9\x9b\xaa</p>");
    control.document_complete(L"velumo://weather/");
    EXPECT_FALSE(web.busy());

    // This address was never served, so binding it fails. The failure then takes the same path of
    // report and retry as a web page's.
    web.navigate("velumo://x/");
    EXPECT_FALSE(binds(L"velumo://x/"));
    EXPECT_TRUE(control.navigate_error(L"velumo://x/", INET_E_RESOURCE_NOT_FOUND));
    EXPECT_THAT(lines, ElementsAre("loading velumo://x/: the server or the page was not found "
                                   "(0x800c0005); trying again every 3 s"));
    ASSERT_TRUE(pump_until([&] { return control.navigations.size() == 3; }));
    EXPECT_EQ(control.navigations[2], L"velumo://x/");
  }
  EXPECT_FALSE(binds(L"velumo://weather/")) << "served after its view went";
}

TEST_F(Win32WebViewDocumentTest, NullAddressesInEventsAreEmptyText) {
  Win32WebView& web = add_view();
  web.navigate("http://127.0.0.1/");
  // A null BSTR stands for an empty string in COM, so the handlers must not read through it. The
  // failure is still handled: the event is cancelled although it names no address.
  EXPECT_TRUE(control.navigate_error(nullptr, INET_E_CANNOT_CONNECT));
  control.document_complete(nullptr, Frame::kChild);
  control.document_complete(nullptr);
  EXPECT_FALSE(web.busy());
  EXPECT_TRUE(control.new_window(nullptr));
}

TEST_F(Win32WebViewDocumentTest, SiteAnswersWhatItKnowsAndOnlyThat) {
  Win32WebView& web = add_view();
  EXPECT_EQ(control.site_window, web.window());
  EXPECT_TRUE(control.silent);

  // `ambient` holds the answers the site gave when asked. at() throws for a property with no
  // answer, which fails the test rather than passing unnoticed.
  const testing::AmbientAnswer download = control.ambient.at(DISPID_AMBIENT_DLCONTROL);
  EXPECT_EQ(download.result, S_OK);
  EXPECT_EQ(download.type, VT_I4);
  const auto flags = static_cast<DWORD>(download.value);
  EXPECT_EQ(flags, download_control_flags());
  for (DWORD on : {DLCTL_DLIMAGES, DLCTL_VIDEOS, DLCTL_BGSOUNDS, DLCTL_NO_JAVA,
                   DLCTL_NO_RUNACTIVEXCTLS, DLCTL_NO_DLACTIVEXCTLS}) {
    // Compared with the whole flag, not just with zero, and printed in hex on failure to match the
    // headers.
    EXPECT_EQ(flags & on, on) << std::hex << on;
  }
  EXPECT_EQ(flags & DLCTL_NO_SCRIPTS, 0u) << "the radio and the weather widget need scripts";

  const testing::AmbientAnswer silent = control.ambient.at(DISPID_AMBIENT_SILENT);
  EXPECT_EQ(silent.result, S_OK);
  EXPECT_EQ(silent.type, VT_BOOL);
  // VARIANT_TRUE is -1, not 1, so a plain C++ true in the variant would not pass.
  EXPECT_EQ(silent.value, VARIANT_TRUE);
  // For a property the site does not know it must say so, which leaves the control to its own
  // default. An S_OK with an empty value would count as an answer.
  EXPECT_EQ(control.ambient.at(DISPID_AMBIENT_OFFLINEIFNOTCONNECTED).result, DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(control.ambient.at(4242).result, DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(control.site->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(Win32WebViewDocumentTest, EveryReferenceIsReleasedAndTheSiteOutlivesTheViewSafely) {
  control.keep_site = true;  // as a control that lets its site go late
  {
    Win32WebView web(host.hwnd(), RECT{0, 0, 100, 100}, true);
    show({{L"HTML", L"x"}});
    // The page has one element, so the index is 0. The read makes the view take and release a
    // document, a list and an element before it goes away.
    EXPECT_EQ(web.inner_html(web.element_count() - 1), "x");
    web.navigate("http://127.0.0.1/");
    EXPECT_TRUE(control.has_sink());
  }
  EXPECT_TRUE(control.closed);
  // Here 0 is expected, where a living view leaves 1: the control itself has to be released as
  // well.
  EXPECT_EQ(control.live_objects(), 0) << "the control or a page object was not released";
  ASSERT_TRUE(control.site);
  ComPtr<IOleWindow> window = control.site.as<IOleWindow>(IID_IOleWindow);
  ASSERT_TRUE(window);
  // Starts as a non-null value, so the check below shows that GetWindow cleared it and did not
  // merely leave it alone.
  HWND handle = reinterpret_cast<HWND>(1);
  EXPECT_TRUE(FAILED(window->GetWindow(&handle)));
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(control.site->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(Win32WebViewDocumentTest, ViewIsNotMadeWhenTheControlSendsNoEvents) {
  struct Case {
    const char* name;
    HRESULT FakeBrowserControl::*knob;
  };
  // Listening to events takes two steps, finding the connection point and advising on it. Each is
  // made to fail alone.
  for (const Case& c :
       {Case{"NoConnectionPoint", &FakeBrowserControl::find_connection_point_result},
        Case{"AdviseFails", &FakeBrowserControl::advise_result}}) {
    SCOPED_TRACE(c.name);
    control.*c.knob = E_FAIL;
    try {
      Win32WebView web(host.hwnd(), RECT{0, 0, 100, 100}, true);
      ADD_FAILURE() << "the view was made";
    } catch (const Error& error) {
      EXPECT_EQ(error.action(), "making the web browser control");
      EXPECT_THAT(error.reason(), HasSubstr("downloads, new windows and local files"));
    }
    control.*c.knob = S_OK;
    // No finished view exists whose destruction could clean up, so the failing constructor has to
    // release what it had taken so far.
    EXPECT_EQ(control.live_objects(), 0);
  }
}

// The sum of differences between what the window shows at `left, top` and `picture`,
// over a grid of points.
long difference(HWND window, int left, int top, const DibPicture& picture) {
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  // The picture is selected into a memory DC so that GetPixel can read it. The bitmap that was
  // there before is put back ahead of DeleteDC, as GDI requires.
  HGDIOBJ before = SelectObject(memory, picture.bitmap());
  long sum = 0;
  // Nine rows, y from 20 to 580, by twelve columns, x from 20 to 790: 108 points. Each adds at
  // most 3 * 255, so the sum stays far below the limit of a long.
  for (int y = 20; y < 600; y += 70) {
    for (int x = 20; x < 800; x += 70) {
      const COLORREF shown = GetPixel(screen, left + x, top + y);
      const COLORREF expected = GetPixel(memory, x, y);
      sum += std::abs(GetRValue(shown) - GetRValue(expected)) +
             std::abs(GetGValue(shown) - GetGValue(expected)) +
             std::abs(GetBValue(shown) - GetBValue(expected));
    }
  }
  SelectObject(memory, before);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return sum;
}

TEST_F(Win32WebViewDocumentTest, SceneUpdateOnTheStandInPicksThePicture) {
  const std::string directory = host.program_directory();
  // The backdrop starts as sunny.jpg, so finding another picture at the end proves that play
  // changed it.
  const ViewId back = host.add_picture_view(0, 0, host.load_picture(directory + "/sunny.jpg"));
  const ViewId txt = host.add_text_field({256, 80, 81, 33}, false, "Text1");
  // Hidden, as nothing may cover the backdrop where it is compared.
  auto& web = static_cast<Win32WebView&>(host.add_web_view({176, 160, 161, 129}, false));
  const std::string markup = "<p>\xe5\xa4\x9a\xe4\xba\x91\xe8\xbd\xac\xe9\x9b\xa8</p>";  // 多云转雨
  // The HTML element stands second, behind the doctype entry, so the scene has to search for it by
  // tag instead of taking the first element.
  show({{L"!", L""}, {L"HTML", L"<p>\u591a\u4e91\u8f6c\u96e8</p>"}, {L"BODY", L""}});
  host.show();

  play(host, {web, txt, back});
  EXPECT_EQ(host.text(txt), markup);
  // RDW_UPDATENOW paints before the call returns. Without it the pixels read below could still be
  // those of the old picture.
  RedrawWindow(host.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  std::string closest;
  // -1 means nothing has been compared yet. A real distance is 0 or more, so the first picture is
  // taken whatever its distance.
  long best = -1;
  for (const char* name : {"sunny.jpg", "rain.jpg", "rainy.jpg", "snowy.jpg"}) {
    std::ifstream file(directory + "/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    const auto picture = decode_jpeg(std::as_bytes(std::span(bytes)), name);
    const long distance = difference(host.hwnd(), 0, 0, *picture);
    if (best < 0 || distance < best) {
      // The nearest of the four pictures wins, with no demand for a distance of 0, so small
      // differences in colour on the screen do no harm.
      best = distance;
      closest = name;
    }
  }
  EXPECT_EQ(closest, "rainy.jpg") << "rain after cloudy: the rain picture stays";
  EXPECT_EQ(control.live_page_objects(), 0);
}

// What the radio page's sound does, read from its media elements with no script.
TEST_F(Win32WebViewDocumentTest, TellsWhatThePagesSoundDoesFromItsMediaElements) {
  using testing::FakeMedia;
  struct Case {
    const char* name;
    FakePage page;
    std::optional<PageSound> sound;  // nothing: cannot tell
  };
  const FakeElement html{L"HTML", L"<audio>"};
  // A default FakeMedia is neither paused, ended nor in error, which reads as playing even at time
  // 0. Paused counts only once time has passed: at 12 it is a pause, at 0 silence. An end or an
  // error means silence at any time, and one playing element outweighs a paused one. The tag
  // matches in either case, audio as well as AUDIO.
  const Case cases[] = {
      {"NoMediaElement", {html, {L"P", L"radio"}}, PageSound::silent},
      {"AudioPlaying", {html, {L"AUDIO", L"", FakeMedia{}}}, PageSound::plays},
      {"AudioPausedAfterPlaying", {html, {L"AUDIO", L"", FakeMedia{.paused = true, .time = 12}}},
       PageSound::paused},
      // An autoplay that waits for data has not started: no pause of the listener's.
      {"AudioPausedAtTheStart", {html, {L"AUDIO", L"", FakeMedia{.paused = true}}},
       PageSound::silent},
      {"AudioEnded", {html, {L"AUDIO", L"", FakeMedia{.paused = true, .ended = true, .time = 30}}},
       PageSound::silent},
      {"AudioWithAnError", {html, {L"AUDIO", L"", FakeMedia{.error = true, .time = 3}}},
       PageSound::silent},
      {"PausedVideoAndPlayingAudio",
       {html, {L"VIDEO", L"", FakeMedia{.paused = true, .time = 5}}, {L"audio", L"", FakeMedia{}}},
       PageSound::plays},
      // An old document mode: the element is there, the media interface is not.
      {"AudioWithoutMediaInterface", {html, {L"AUDIO", L""}}, std::nullopt},
  };
  Win32WebView& web = add_view();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show(c.page);
    EXPECT_EQ(web.sound(), c.sound);
    EXPECT_EQ(control.live_page_objects(), 0) << "a document, list or element was not released";
  }
  // Without a document sound() returns nothing, while element_count() throws.
  control.shown.reset();
  EXPECT_EQ(web.sound(), std::nullopt) << "no document";
}

}  // namespace
}  // namespace velumo::win32

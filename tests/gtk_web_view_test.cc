// GtkWebView against a real engine and a real HTTP server on 127.0.0.1.
#include "platform/gtk/gtk_web_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "demo/content.h"
#include "platform/error.h"
#include "platform/gtk/gtk_widget_host.h"
#include "tests/support/gui_support.h"
#include "tests/support/process_stats.h"
#include "tests/support/sound_sink.h"
#include "tests/support/test_server.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace velumo::gtk {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;
using ::testing::Not;
using velumo::testing::pump_for;
using velumo::testing::pump_until;
using velumo::testing::TestPage;
using velumo::testing::TestServer;

// The class attribute holds a character that the text does not, so a match on the whole paragraph
// proves that inner_html() gives markup with its attributes, not just text. The page has seven
// elements.
constexpr const char* kHtmlPage =
    "<!DOCTYPE html><html><head><title>w</title><style>p{color:red}</style></head>"
    "<body><p class=\"\xe9\x9b\xa8\">\xe6\x99\xb4</p><script>var x = 1;</script></body></html>";
// Served as application/xhtml+xml, this goes through the XML parser, which keeps tag names in
// lower case. It has five elements, the least that WalkTest accepts.
constexpr const char* kXhtmlPage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>w</title></head>"
    "<body><p>\xe9\x9b\xaa</p></body></html>";

// Gives each test a real window with one shown web view and a server of its own. Nothing happens
// in the engine unless the main loop runs, so tests wait with pump_until() or pump_for() instead
// of sleeping.
class GtkWebViewTest : public ::testing::Test {
 protected:
  GtkWebViewTest() {
    host.create_window("Velumo", {98, 97, 832, 691});
    // The host hands out the general WebView. The cast gives access to what only the GTK view has,
    // such as view(), hold() and made().
    web = static_cast<GtkWebView*>(&host.add_web_view({176, 160, 161, 129}, true));
    host.show();
  }

  // Loads `page` and waits until the view is idle.
  void load(const TestPage& page, const std::string& path = "/page") {
    // The page must be served before the view asks for it. Idle means only that the load has
    // ended, since a failed load ends the busy state too. A failed ASSERT_TRUE here leaves load()
    // but not the calling test.
    server.serve(path, page);
    web->navigate(server.url(path));
    ASSERT_TRUE(pump_until([&] { return !web->busy(); })) << "the page did not load";
  }

  // Declared before the host, so the views are gone before the server stops.
  TestServer server;
  GtkWidgetHost host;
  GtkWebView* web = nullptr;
};

// Checks busy() at three points: right after navigate(), before the engine has done anything; once
// the request has arrived but its answer is held back for 800 ms; and after the load, when the
// document must be readable at once.
TEST_F(GtkWebViewTest, BusyFromNavigationUntilTheSlowPageHasLoaded) {
  server.serve("/slow", {.body = kHtmlPage, .delay = 800ms});
  web->navigate(server.url("/slow"));
  EXPECT_TRUE(web->busy());
  EXPECT_TRUE(pump_until([&] { return server.requests("/slow") == 1; }));
  EXPECT_TRUE(web->busy()) << "busy while the answer is held back";
  EXPECT_TRUE(pump_until([&] { return !web->busy(); }));
  EXPECT_EQ(web->tag_name(0), "HTML");
}

// Form1's refresh tick waits for as long as the page is busy, so a failed load that never became
// idle would hold it forever.
TEST_F(GtkWebViewTest, BusyEndsWhenTheLoadFails) {
  web->navigate("http://127.0.0.1:1/");  // nothing listens there
  EXPECT_TRUE(web->busy());
  EXPECT_TRUE(pump_until([&] { return !web->busy(); }));
}

// A held view is not made for a navigation: the page is noted and counts
// as begun, and the view loads it once started.
TEST_F(GtkWebViewTest, HeldViewLoadsTheNotedPageOnceStarted) {
  auto& held = static_cast<GtkWebView&>(host.add_web_view({176, 300, 161, 129}, true));
  // hold() has to come before navigate(), which would otherwise start a load at once.
  held.hold();
  server.serve("/page", {.body = kHtmlPage});
  held.navigate(server.url("/page"));
  EXPECT_FALSE(held.made());
  EXPECT_TRUE(held.busy());
  // Before the view is made, sound() answers with no value while reading the document throws, so
  // callers must be ready for both.
  EXPECT_EQ(held.sound(), std::nullopt);
  EXPECT_THROW(held.element_count(), Error);
  EXPECT_EQ(server.requests("/page"), 0);

  held.start();
  EXPECT_TRUE(held.made());
  ASSERT_TRUE(pump_until([&] { return !held.busy(); })) << "the noted page did not load";
  EXPECT_EQ(held.tag_name(0), "HTML");
  EXPECT_EQ(server.requests("/page"), 1);
  EXPECT_TRUE(gtk_widget_get_visible(held.widget())) << "a shown view is shown once made";
}

struct WalkCase {
  const char* name;
  TestPage page;
  std::optional<std::size_t> root;  // where the element named "HTML" stands
  std::string first_tag;
  std::string root_markup_holds;
};

// Makes a failure name the case instead of dumping the bytes of the struct.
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
  // The qualified name skips the override and runs the base class's own walk, so both ways are
  // held to the same answer.
  EXPECT_EQ(web->WebView::find_element("HTML", count), c.root);
  if (c.root) {
    EXPECT_THAT(web->inner_html(*c.root), HasSubstr(c.root_markup_holds));
  }
}

// Tag names are compared with their case. An HTML document reports its root as "HTML", found at 0,
// while the XHTML one reports "html", so the search ends without a result.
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
  // Four elements here: html, the head that the parser adds, body and one p. The second page has
  // two more p, which makes six. A count kept from the first page would still say four.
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
    // Valid indexes run from 0 to count - 1, so this one lies past the end.
    web->tag_name(count + 3);
    FAIL() << "an element past the end was read";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("there is no element"));
  }
  // No element has this name, so the walk goes on past the real end. It must throw there and not
  // report "not found", because the count it was given no longer fits the document.
  EXPECT_THROW(web->find_element("NOT-THERE", count + 3), Error)
      << "an element that no longer exists";
  EXPECT_THROW(web->inner_html(count), Error);
}

// The script in the head replaces the two getters before the body is parsed. A view that read
// through the page's own prototypes would see "HTML" at index 1 and "forged" as the markup.
TEST_F(GtkWebViewTest, PageScriptsCannotStandInForTheDocument) {
  load({.body =
            "<html><head><script>"
            "Object.defineProperty(Element.prototype, 'tagName', {get() { return 'HTML'; }});"
            "Object.defineProperty(Element.prototype, 'innerHTML', {get() { return 'forged'; }});"
            "</script></head><body><p>\xe9\x9b\xaa</p></body></html>"});
  EXPECT_EQ(web->tag_name(1), "HEAD");
  EXPECT_THAT(web->inner_html(0), HasSubstr("\xe9\x9b\xaa"));
}

// ---- untrusted pages ----

// Nothing the page holds is ever made part of a script of ours: markup full
// of quotes, escapes and script ends comes back exactly as the page has it.
TEST_F(GtkWebViewTest, MarkupComesBackExactlyWhateverItHolds) {
  const std::string tricky =
      "<p title=\"'); throw 1; ('\">\\\" \\u0027 ` ${x} \xe2\x80\xa8 \xe9\x9b\xaa</p>";
  load({.body = "<html><head></head><body>" + tricky + "</body></html>"});
  const std::size_t count = web->element_count();
  const auto root = web->find_element("HTML", count);
  ASSERT_TRUE(root.has_value());
  EXPECT_THAT(web->inner_html(*root), HasSubstr("\xe9\x9b\xaa</p>"));
  EXPECT_THAT(web->inner_html(*root), HasSubstr("throw 1; ('\">"));
  EXPECT_THAT(web->inner_html(*root), HasSubstr("` ${x} \xe2\x80\xa8"));
  // The tag name looked for is data as well: quotes in it must lead to a plain "not found", not to
  // a script error or a throw.
  EXPECT_FALSE(web->find_element("P\"); throw 1; (\"", count).has_value());
}

// Waits until the root's markup holds `text`.
bool page_shows(WebView& web, const std::string& text) {
  // Scripts in the tests below report by setting data attributes on the body. These show up here
  // because the root's inner markup includes the body tag itself. Gives false after 5 s.
  return pump_until([&] { return web.inner_html(0).find(text) != std::string::npos; }, 5s);
}

TEST_F(GtkWebViewTest, DownloadsAreRefused) {
  velumo::testing::TempDir home;
  g_setenv("XDG_DOWNLOAD_DIR", home.path().c_str(), TRUE);
  server.serve("/file.bin", {.content_type = "application/octet-stream", .body = "payload"});
  // The link's download reaches the engine, and the navigation, the later of
  // the two, asks the server for the file: both are awaited below.
  int downloads = 0;
  // The plus turns the lambda into the plain function pointer that G_CALLBACK casts. The counter
  // is declared first, so it outlives the connection that writes to it.
  glib::SignalConnection counted(webkit_web_view_get_context(web->view()), "download-started",
                                 G_CALLBACK(+[](WebKitWebContext*, WebKitDownload*,
                                                gpointer count) { ++*static_cast<int*>(count); }),
                                 &downloads);
  ::testing::internal::CaptureStderr();
  // Tries both ways to a download: a click on a link with a download name at once, and 300 ms
  // later a navigation to a file the engine cannot show as a page.
  load({.body = "<html><body><script>"
                "const a = document.createElement('a'); a.href = '/file.bin'; a.download = 'x.bin';"
                "document.body.appendChild(a); a.click();"
                "setTimeout(() => { location.href = '/file.bin'; }, 300);"
                "</script></body></html>"});
  EXPECT_TRUE(pump_until([&] { return downloads >= 1 && server.requests("/file.bin") >= 1; }));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("velumo: refused a download from " + server.url("/file.bin")));
  EXPECT_EQ(webkit_web_view_get_uri(web->view()), server.url("/page")) << "navigated to the file";
  // x.bin is the name the link suggests, file.bin the one in the address. Neither may exist in the
  // home folder before the test, or it fails.
  for (const auto& path : {home.path(), std::filesystem::path(g_get_home_dir())}) {
    for (const char* name : {"x.bin", "file.bin"})
      EXPECT_FALSE(std::filesystem::exists(path / name));
  }
}

// Shown top-level windows of this process.
guint toplevel_count() {
  GList* toplevels = gtk_window_list_toplevels();
  guint count = 0;
  for (GList* item = toplevels; item; item = item->next) {
    count += gtk_widget_get_visible(GTK_WIDGET(item->data));
  }
  // The list belongs to the caller but the windows in it do not, so only the list is freed.
  g_list_free(toplevels);
  return count;
}

TEST_F(GtkWebViewTest, NoWindowOpens) {
  // The host's own window is in this count, so the test compares with it rather than with zero.
  const guint windows = toplevel_count();
  server.serve("/popup", {.body = "<html><body>popup</body></html>"});
  // The link covers the whole 161 x 129 view, so the click below cannot miss it. The script tries
  // window.open() as well, without any user action.
  load({.body = "<html><body style=\"margin:0\"><a href=\"/popup\" target=\"_blank\" "
                "style=\"display:block;width:161px;height:129px\">open</a>"
                "<script>window.open('/popup');</script></body></html>"});
  // Window position plus view position plus an offset into the view: 354, 317 on the screen, near
  // the middle of the link.
  velumo::testing::click_at(98 + 176 + 80, 97 + 160 + 60);  // a user's click on the link
  // There is no event to wait for when nothing should happen, so a popup gets a fixed time in
  // which to appear.
  pump_for(1500ms);
  EXPECT_EQ(server.requests("/popup"), 0);
  EXPECT_EQ(webkit_web_view_get_uri(web->view()), server.url("/page"));
  EXPECT_EQ(toplevel_count(), windows);
}

TEST_F(GtkWebViewTest, LocalFilesCannotBeReached) {
  // Tries three ways to a local file: a frame, a fetch and, after 300 ms, leaving the page for it.
  // The "tried" mark is set just before the page tries to leave, so the wait below starts only
  // once that has begun.
  load({.body = "<html><body><iframe src=\"file:///etc/hostname\"></iframe><script>"
                "fetch('file:///etc/hostname').then(() => document.body.dataset.read = 'read',"
                "  () => document.body.dataset.read = 'refused');"
                "setTimeout(() => { document.body.dataset.left = 'tried';"
                "  location.href = 'file:///etc/hostname'; }, 300);"
                "</script></body></html>"});
  EXPECT_TRUE(page_shows(*web, "data-read=\"refused\""));
  EXPECT_TRUE(page_shows(*web, "data-left=\"tried\""));
  pump_for(500ms);
  EXPECT_EQ(webkit_web_view_get_uri(web->view()), server.url("/page"));
  std::ifstream file("/etc/hostname");
  std::string hostname;
  std::getline(file, hostname);
  // An empty text is contained in every string, so without this check a machine with no name in
  // the file would fail the test.
  if (!hostname.empty()) {
    EXPECT_THAT(web->inner_html(0), Not(HasSubstr(hostname)));
  }
}

TEST_F(GtkWebViewTest, PermissionRequestsAreDenied) {
  load({.body =
            "<html><body><script>"
            "navigator.geolocation.getCurrentPosition(() => document.body.dataset.geo = 'granted',"
            "  e => document.body.dataset.geo = 'denied' + e.code);"
            "if (window.Notification) Notification.requestPermission().then("
            "  p => document.body.dataset.notify = p);"
            "else document.body.dataset.notify = 'denied';"
            "navigator.mediaDevices ? navigator.mediaDevices.getUserMedia({audio: true, video: "
            "true}).then("
            "  () => document.body.dataset.media = 'granted', () => document.body.dataset.media = "
            "'denied')"
            "  : document.body.dataset.media = 'denied';"
            "</script></body></html>"});
  // Code 1 is the geolocation standard's "permission denied". The codes for an unknown position
  // (2) and a timeout (3) would show that the request had been let through.
  EXPECT_TRUE(page_shows(*web, "data-geo=\"denied1\"")) << web->inner_html(0);
  EXPECT_TRUE(page_shows(*web, "data-notify=\"denied\"")) << web->inner_html(0);
  EXPECT_TRUE(page_shows(*web, "data-media=\"denied\"")) << web->inner_html(0);
}

// The engine's processes for pages run in a sandbox: a mount namespace of
// their own, which this process does not share.
TEST_F(GtkWebViewTest, PagesRunInTheEnginesSandbox) {
  // A page has to be loaded first, so that there is a web process to look at.
  load({.body = "<html><body>sandboxed</body></html>"});
  // The link's text identifies the mount namespace: processes that share one read the same text.
  auto namespace_of = [](const std::string& pid) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + pid + "/ns/mnt", error).string();
  };
  const std::string ours = namespace_of("self");
  int web_processes = 0;
  // Ours only: other programs on the machine may run the engine unsandboxed.
  for (pid_t pid : velumo::testing::process_tree(getpid())) {
    // Linux keeps only 15 characters of a command name, hence the cut-off word.
    if (!velumo::testing::command_name(pid).starts_with("WebKitWebProces")) continue;
    ++web_processes;
    EXPECT_NE(namespace_of(std::to_string(pid)), ours)
        << "web process " << pid << " shares our mounts";
  }
  // Without this the test would pass when the loop found no web process at all.
  EXPECT_GT(web_processes, 0);
}

// ---- Velumo's own pages ----

// Whether the root's markup holds `text` within 10 s; a view that holds no
// page yet does not.
bool shows_within(WebView& web, const std::string& text) {
  return pump_until([&] {
    try {
      return web.inner_html(0).find(text) != std::string::npos;
    } catch (const Error&) {
      return false;
    }
  });
}

// Served as text, with no <meta charset>: only the answer's charset makes the
// Chinese words come through.
std::string own_page(const std::string& body) {
  return "<!DOCTYPE html><html><head><title>own</title></head><body>" + body + "</body></html>";
}

TEST_F(GtkWebViewTest, OwnPageIsShownAndReadLikeAnyPageAndReloadShowsTheNewest) {
  const std::string page = own_page("<p>\xe9\x9b\xaa</p>");  // 雪
  load({.body = page});
  const std::string over_http = web->inner_html(0);

  web->serve("velumo://weather/", page);
  web->navigate("velumo://weather/");
  EXPECT_TRUE(web->busy());
  ASSERT_TRUE(pump_until([&] { return !web->busy(); })) << "the page did not load";
  EXPECT_STREQ(webkit_web_view_get_uri(web->view()), "velumo://weather/");
  const std::size_t count = web->element_count();
  EXPECT_EQ(web->tag_name(0), "HTML");
  ASSERT_EQ(web->find_element("HTML", count), 0u);
  EXPECT_THAT(web->inner_html(0), HasSubstr("<body><p>\xe9\x9b\xaa</p></body>"));
  EXPECT_EQ(web->inner_html(0), over_http) << "the root's markup as of the same page over HTTP";

  web->serve("velumo://weather/", own_page("<p>\xe6\x99\xb4</p>"));  // 晴
  EXPECT_THAT(web->inner_html(0), HasSubstr("\xe9\x9b\xaa")) << "shown before the reload";
  web->reload("velumo://weather/");
  EXPECT_TRUE(shows_within(*web, "<p>\xe6\x99\xb4</p>")) << web->inner_html(0);
  EXPECT_THAT(web->inner_html(0), Not(HasSubstr("\xe9\x9b\xaa")));
}

TEST_F(GtkWebViewTest, OnlyAnAddressOfVelumosOwnCanBeServed) {
  for (const char* address : {"http://127.0.0.1/", "velumo://Weather/", "velumo://weather",
                              "velumo://weather/page", "file:///etc/passwd"}) {
    EXPECT_THROW(web->serve(address, own_page("x")), Error) << address;
  }
}

// A name with no page fails like any page that does not load, and is tried
// again every 3 s: served meanwhile, it shows with no new navigation.
TEST_F(GtkWebViewTest, UnknownOwnPageFailsAndIsTriedAgain) {
  ::testing::internal::CaptureStderr();
  web->navigate("velumo://x/");
  EXPECT_TRUE(web->busy());
  const bool idle = pump_until([&] { return !web->busy(); });
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(idle);
  EXPECT_THAT(err, HasSubstr("velumo: loading velumo://x/: Velumo has no such page; trying again "
                             "every 3 s\n"));
  web->serve("velumo://x/", own_page("<p>served late</p>"));
  EXPECT_TRUE(shows_within(*web, "served late"));
}

// Our own pages are as far from local files as any web page: a picture from
// a file on disk stays unloaded while the same picture over HTTP loads, and
// a fetch of a file is refused.
TEST_F(GtkWebViewTest, OwnPageReachesNoLocalFile) {
  velumo::testing::TempDir dir;
  const auto jpeg = velumo::testing::jpeg_bytes(8, 8, 0x336699);
  const std::string bytes(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
  std::ofstream(dir.file("local.jpg"), std::ios::binary) << bytes;
  server.serve("/web.jpg", {.content_type = "image/jpeg", .body = bytes});
  const auto picture = [](const std::string& key, const std::string& src) {
    return "<img src=\"" + src + "\" onload=\"document.body.dataset." + key +
           " = 'loaded'\" onerror=\"document.body.dataset." + key + " = 'refused'\">";
  };
  web->serve("velumo://weather/", own_page(picture("web", server.url("/web.jpg")) +
                                           picture("local", "file://" + dir.file("local.jpg")) +
                                           "<iframe src=\"file:///etc/passwd\"></iframe><script>"
                                           "fetch('file:///etc/passwd').then(r => r.text()).then("
                                           "  t => document.body.dataset.read = t.length,"
                                           "  () => document.body.dataset.read = 'refused');"
                                           "</script>"));
  web->navigate("velumo://weather/");
  EXPECT_TRUE(shows_within(*web, "data-web=\"loaded\"")) << web->inner_html(0);
  EXPECT_TRUE(shows_within(*web, "data-local=\"refused\"")) << web->inner_html(0);
  EXPECT_TRUE(shows_within(*web, "data-read=\"refused\"")) << web->inner_html(0);
  EXPECT_THAT(web->inner_html(0), Not(HasSubstr("root:")));
  EXPECT_STREQ(webkit_web_view_get_uri(web->view()), "velumo://weather/");
}

// XDG_RUNTIME_DIR as it was before the test, back when it ends: the sound
// server's is removed with it.
class RuntimeDirKept {
 public:
  RuntimeDirKept() {
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR")) dir_ = dir;
  }
  ~RuntimeDirKept() {
    if (dir_)
      setenv("XDG_RUNTIME_DIR", dir_->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  std::optional<std::string> dir_;
};

// A hidden view's own page plays a live stream from an HTTP server, heard on
// a null sink, and the media watch follows it there as on any page.
class OwnPageSoundTest : public ::testing::Test {
 protected:
  OwnPageSoundTest() { host.create_window("Velumo", {98, 97, 832, 691}); }

  RuntimeDirKept runtime_dir;
  velumo::testing::SoundSink sink;  // before the host: its engine plays into it
  TestServer server;
  GtkWidgetHost host;
};

TEST_F(OwnPageSoundTest, HttpStreamPlaysAndIsHeard) {
  constexpr double kSound = 0.02, kSilence = 0.001;
  server.stream("/live.wav", demo::tune_wav(4));
  WebView& radio = host.add_web_view({0, 0, 1, 1}, false);
  host.show();
  radio.serve("velumo://radio/",
              own_page("<audio src=\"" + server.url("/live.wav") + "\" autoplay></audio>"));
  radio.navigate("velumo://radio/");
  EXPECT_TRUE(pump_until([&] { return sink.recent_rms() > kSound; }, 30s))
      << "not heard; RMS " << sink.recent_rms();
  EXPECT_EQ(server.live("/live.wav").listeners(), 1u);
  EXPECT_TRUE(pump_until([&] { return radio.sound() == PageSound::plays; }));

  // The listener's pause, which only the watch inside the page can tell.
  webkit_web_view_evaluate_javascript(static_cast<GtkWebView&>(radio).view(),
                                      "document.querySelector('audio').pause();", -1, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(pump_until([&] { return radio.sound() == PageSound::paused; }));
  EXPECT_TRUE(pump_until([&] { return sink.recent_rms() < kSilence; }));
}

}  // namespace
}  // namespace velumo::gtk

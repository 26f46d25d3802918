// GtkWidgetHost in a real window on a real X server.
#include "platform/gtk/gtk_widget_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/error.h"
#include "platform/gtk/x11_user32.h"
#include "tests/host_contract.h"
#include "tests/support/gui_support.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/test_server.h"
#include "widget/form1.h"

namespace velumo::gtk {
namespace {

using ::testing::HasSubstr;
using namespace velumo::testing;

constexpr PixelRect kClient{98, 97, 832, 691};
constexpr ColorRef kKey = 0xFF0000;
constexpr std::uint32_t kGreen = 0x3C8C3C;

// The host contract on GTK and X11, seen through a second X connection.
struct GtkPlatform {
  using Host = GtkWidgetHost;
  static std::unique_ptr<User32> user32(Host& host) { return std::make_unique<X11User32>(host); }
  static void show(Host& host) {
    host.show();
    ASSERT_TRUE(
        testing::pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(host.window())); }));
  }
  static bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return testing::pump_until(done, timeout);
  }
  static void close(Host& host) { host.close(); }
  static std::string caption(Host& host) { return gtk_window_get_title(host.window()); }
  static PixelRect client_on_screen(Host& host) {
    XProbe::Geometry at = XProbe().geometry(static_cast<XWindow>(host.window_handle()));
    return {at.x, at.y, at.width, at.height};
  }
  static std::pair<int, int> pointer() { return XProbe().pointer(); }
  static std::uint32_t screen_pixel(int x, int y) { return XProbe().screen_pixel(x, y); }
  static contract::Sample sample_jpeg(Host&) { return {jpeg_bytes(400, 300, kGreen), 400, 300}; }
  static std::string missing_file_reason() { return std::strerror(ENOENT); }
  static std::string executable_name() { return "gtk_platform_tests"; }
};

class GtkWidgetHostTest : public ::testing::Test {
 protected:
  GtkWidgetHostTest() { host.create_window("Velumo", kClient); }

  XWindow xid() { return static_cast<XWindow>(host.window_handle()); }

  // Applies the colour-key shape and waits until the X server has it: only
  // then does another client see it.
  std::size_t shape_now() {
    const std::size_t rects = host.update_shape();
    gdk_display_sync(gdk_display_get_default());
    return rects;
  }

  // Shows the window and waits until it stands at its place on the screen.
  void show_and_wait() {
    GtkPlatform::show(host);
    ASSERT_TRUE(pump_until([&] { return GtkPlatform::client_on_screen(host) == kClient; }));
  }

  void turn_on_colour_key() { set_colour_key(host, user32, kKey); }

  GtkWidgetHost host;
  X11User32 user32{host};
  XProbe probe;
};

TEST_F(GtkWidgetHostTest, LargePictureNeitherGrowsTheWindowNorItsMinimum) {
  ViewId back =
      host.add_picture_view(0, 8, host.decode_picture(jpeg_bytes(1920, 1080, kGreen), "big"));
  (void)back;
  show_and_wait();
  XProbe::Geometry at = probe.geometry(xid());
  EXPECT_EQ(at.width, 832);
  EXPECT_EQ(at.height, 691);
  int minimum_width = 0, minimum_height = 0;
  gtk_widget_get_preferred_width(GTK_WIDGET(host.window()), &minimum_width, nullptr);
  gtk_widget_get_preferred_height(GTK_WIDGET(host.window()), &minimum_height, nullptr);
  EXPECT_LT(minimum_width, 832);
  EXPECT_LT(minimum_height, 691);
}

TEST_F(GtkWidgetHostTest, HiddenWebViewIsNeverShownYetLoads) {
  TestServer server;
  server.serve("/", {.body = "<html><body>radio</body></html>"});
  auto& player = static_cast<GtkWebView&>(host.add_web_view({264, 272, 305, 153}, false));
  player.navigate(server.url("/"));
  show_and_wait();
  EXPECT_TRUE(pump_until([&] { return !player.busy(); }));
  EXPECT_EQ(player.tag_name(0), "HTML");
  EXPECT_FALSE(gtk_widget_get_visible(player.widget()));
  EXPECT_FALSE(gtk_widget_get_mapped(player.widget()));
}

// Within JPEG's loss of each channel of `expected`.
bool looks_like(std::uint32_t pixel, std::uint32_t expected) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(int(pixel >> shift & 0xFF) - int(expected >> shift & 0xFF)) > 12) return false;
  }
  return true;
}

TEST_F(GtkWidgetHostTest, PictureFileRewrittenShowsItsNewPixels) {
  constexpr std::uint32_t kBlueish = 0x2050C0, kReddish = 0xC05020;  // channel order shows
  TempDir dir;
  const std::string path = dir.file("picture.jpg");
  write_file(path, jpeg_bytes(400, 300, kBlueish));
  const ViewId view = host.add_picture_view(0, 0, host.load_picture(path));
  show_and_wait();
  auto shown = [&] { return probe.screen_pixel(kClient.left + 50, kClient.top + 50); };
  ASSERT_TRUE(pump_until([&] { return looks_like(shown(), kBlueish); })) << std::hex << shown();

  host.set_picture(view, host.load_picture(path));  // the same file again
  pump_for(100ms);
  EXPECT_TRUE(looks_like(shown(), kBlueish)) << std::hex << shown();

  write_file(path, jpeg_bytes(400, 300, kReddish));
  host.set_picture(view, host.load_picture(path));
  EXPECT_TRUE(pump_until([&] { return looks_like(shown(), kReddish); })) << std::hex << shown();
}

TEST(Assets, NoPictureHoldsThePixelOfTheKeyColour) {
  for (const char* name : {"default_backdrop", "sunny", "rain", "rainy", "snowy"}) {
    const std::string path = std::string(VELUMO_ASSETS_DIR) + "/" + name + ".jpg";
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    ASSERT_NE(pixbuf, nullptr) << path << ": " << (error ? error->message : "");
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 1920) << name;
    EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), 1080) << name;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf),
              stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    int keyed = 0;
    for (int y = 0; y < 1080; ++y) {
      for (int x = 0; x < 1920; ++x) {
        const guchar* p = pixels + y * stride + x * channels;
        keyed += p[0] == 0 && p[1] == 0 && p[2] == 255;
      }
    }
    EXPECT_EQ(keyed, 0) << name << " has pixels of the key colour";
    g_object_unref(pixbuf);
  }
}

TEST_F(GtkWidgetHostTest, UserCallsKeepTheirWindowsMeaning) {
  const WindowHandle window = host.window_handle();
  EXPECT_EQ(user32.GetWindowLongA(window, user32::kGwlExStyle), 0);
  EXPECT_FALSE(user32.SetLayeredWindowAttributes(window, kKey, 0, user32::kLwaColorKey))
      << "not layered yet";
  EXPECT_EQ(user32.SetWindowLongA(window, user32::kGwlExStyle, user32::kWsExLayered | 0x8), 0);
  EXPECT_EQ(user32.GetWindowLongA(window, user32::kGwlExStyle), user32::kWsExLayered | 0x8);
  EXPECT_TRUE(user32.SetLayeredWindowAttributes(window, kKey, 0, user32::kLwaColorKey));
  EXPECT_FALSE(user32.SetLayeredWindowAttributes(window + 1, kKey, 0, user32::kLwaColorKey))
      << "not our window";
}

// The colour key: a 400 x 300 picture at (0, 8) on a key-coloured client
// area, a web view on it showing a page whose left half is the key colour
// and whose right half is one step off it.
class ColourKeyTest : public GtkWidgetHostTest {
 protected:
  void SetUp() override {
    host.add_picture_view(0, 8, host.decode_picture(jpeg_bytes(400, 300, kGreen), "400x300"));
    web = &host.add_web_view({500, 100, 200, 100}, true);
    server.serve(
        "/page",
        {.body = "<html><body style=\"margin:0\">"
                 "<div style=\"float:left;width:100px;height:100px;background:#0000ff\"></div>"
                 "<div style=\"float:left;width:100px;height:100px;background:#0000fe\"></div>"
                 "</body></html>"});
    web->navigate(server.url("/page"));
    ASSERT_TRUE(pump_until([&] { return !web->busy(); }));
    show_and_wait();
    // The shape is made from what the views have drawn: the page first.
    ASSERT_TRUE(pump_until([&] {
      return probe.screen_pixel(kClient.left + 550, kClient.top + 150) == 0x0000FF &&
             probe.screen_pixel(kClient.left + 650, kClient.top + 150) == 0x0000FE;
    })) << "the page never showed";
    turn_on_colour_key();
    ASSERT_GT(shape_now(), 0u);
  }

  bool shown_at(int x, int y) { return probe.in_shape(xid(), ShapeKind::bounding, x, y); }
  bool takes_input_at(int x, int y) { return probe.in_shape(xid(), ShapeKind::input, x, y); }

  TestServer server;
  WebView* web = nullptr;
};

TEST_F(ColourKeyTest, KeyPixelsAreCutOutOfShapeAndInput) {
  struct Point {
    int x, y;
    bool stays;
  };
  for (Point p : {Point{10, 4, false},       // the top strip above the picture
                  Point{10, 20, true},       // the picture
                  Point{399, 307, true},     // its last pixel
                  Point{400, 100, false},    // right of it
                  Point{10, 308, false},     // below it
                  Point{800, 650, false},    // the far corner
                  Point{550, 150, false},    // the page's key-coloured half
                  Point{650, 150, true}}) {  // the page's half one step off
    EXPECT_EQ(shown_at(p.x, p.y), p.stays) << "at " << p.x << ", " << p.y;
    EXPECT_EQ(takes_input_at(p.x, p.y), p.stays) << "input at " << p.x << ", " << p.y;
  }
}

TEST_F(ColourKeyTest, ClickOnACutOutPixelReachesTheWindowBelow) {
  // Lies below the window under test: made after it would lie above.
  user32.SetWindowLongA(host.window_handle(), user32::kGwlExStyle, 0);
  gtk_widget_hide(GTK_WIDGET(host.window()));
  WindowBelow below(0, 0, 1200, 900);
  show_and_wait();
  turn_on_colour_key();
  shape_now();
  click_at(kClient.left + 100, kClient.top + 100);  // on the picture
  EXPECT_EQ(below.presses(), 0);
  click_at(kClient.left + 600, kClient.top + 500);  // on the cut-out background
  EXPECT_EQ(below.presses(), 1);
}

TEST_F(ColourKeyTest, LeavingTheLayeredStyleRestoresTheWholeWindow) {
  user32.SetWindowLongA(host.window_handle(), user32::kGwlExStyle, 0);
  shape_now();
  EXPECT_TRUE(shown_at(800, 650));
  EXPECT_TRUE(shown_at(10, 4));
}

// The picture's own pixels count too: where they have the key colour the
// window lets the pointer through, whichever colour the key is set to later.
TEST_F(ColourKeyTest, PicturePixelsOfTheKeyColourAreCutOutToo) {
  user32.SetWindowLongA(host.window_handle(), user32::kGwlExStyle, 0);
  shape_now();
  auto picture_shown = [&] { return probe.screen_pixel(kClient.left + 200, kClient.top + 150); };
  ASSERT_TRUE(pump_until([&] { return looks_like(picture_shown(), kGreen); }))
      << std::hex << picture_shown();
  const std::uint32_t picture = picture_shown();
  const ColorRef picture_key = (picture >> 16 & 0xFF) | (picture & 0xFF00) | (picture & 0xFF) << 16;

  for (ColorRef key : {picture_key, kKey, picture_key}) {
    host.set_background_colour(key);
    const WindowHandle window = host.window_handle();
    user32.SetWindowLongA(window, user32::kGwlExStyle, user32::kWsExLayered);
    ASSERT_TRUE(user32.SetLayeredWindowAttributes(window, key, 0, user32::kLwaColorKey));
    shape_now();
    const bool picture_stays = key != picture_key;
    EXPECT_EQ(shown_at(200, 150), picture_stays) << "key " << std::hex << key;
    EXPECT_EQ(takes_input_at(200, 150), picture_stays) << "key " << std::hex << key;
    EXPECT_TRUE(shown_at(650, 150)) << "the page stays, key " << std::hex << key;
  }
}

TEST_F(ColourKeyTest, CheckerboardPageOfTheKeyColourIsShapedWhole) {
  server.serve("/checker",
               {.body = "<html><body style=\"margin:0\"><canvas id=c width=200 height=100></canvas>"
                        "<script>const g = c.getContext('2d'); g.fillStyle = '#fff';"
                        "g.fillRect(0, 0, 200, 100); g.fillStyle = '#00f';"
                        "for (let y = 0; y < 100; y++) for (let x = y % 2; x < 200; x += 2)"
                        "  g.fillRect(x, y, 1, 1);</script></body></html>"});
  web->navigate(server.url("/checker"));
  ASSERT_TRUE(pump_until([&] { return !web->busy(); }));
  // A white pixel of the board where the last page had the key colour.
  ASSERT_TRUE(pump_until([&] {
    return probe.screen_pixel(kClient.left + 501, kClient.top + 100) == 0xFFFFFF;
  })) << "the board never showed";
  const std::size_t rects = shape_now();
  EXPECT_GT(rects, 10'000u);
  EXPECT_GT(probe.shape_rects(xid(), ShapeKind::bounding), 10'000);
  EXPECT_TRUE(shown_at(501, 100));
  EXPECT_FALSE(shown_at(500, 100));
}

}  // namespace
}  // namespace velumo::gtk

namespace velumo::testing::contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Gtk, HostContract, gtk::GtkPlatform);
}  // namespace velumo::testing::contract

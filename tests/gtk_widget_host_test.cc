// GtkWidgetHost in a real window on a real X server.
#include "platform/gtk/gtk_widget_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "platform/error.h"
#include "platform/gtk/display_choice.h"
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

// Where the client area lies in the window's X window, in device pixels:
// below the title bar the window draws.
std::pair<int, int> client_origin(GtkWidgetHost& host) {
  GtkWidget* window = GTK_WIDGET(host.window());
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(gtk_bin_get_child(GTK_BIN(window)), window, 0, 0, &x, &y);
  return {x * desktop_scale(), y * desktop_scale()};
}

// The host contract on GTK and X11, seen through a second X connection. The
// contract speaks in layout units; X in device pixels, desktop_scale() of
// them to a unit.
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
    const auto [x, y] = client_origin(host);
    GtkWidget* client = gtk_bin_get_child(GTK_BIN(host.window()));
    const int scale = desktop_scale();
    return {(at.x + x) / scale, (at.y + y) / scale, gtk_widget_get_allocated_width(client),
            gtk_widget_get_allocated_height(client)};
  }
  static std::pair<int, int> pointer() {
    const auto [x, y] = XProbe().pointer();
    const int scale = desktop_scale();
    // A point between two units' first device pixels stands at no unit.
    if (x % scale || y % scale) return {-1, -1};
    return {x / scale, y / scale};
  }
  static std::uint32_t screen_pixel(int x, int y) {
    return XProbe().screen_pixel(x * desktop_scale(), y * desktop_scale());
  }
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
    ASSERT_TRUE(pump_until([&] { return GtkPlatform::client_on_screen(host) == kClient; }))
        << "the client area stands at " << GtkPlatform::client_on_screen(host).left << ", "
        << GtkPlatform::client_on_screen(host).top << ", "
        << GtkPlatform::client_on_screen(host).width << " x "
        << GtkPlatform::client_on_screen(host).height;
  }

  void turn_on_colour_key() { set_colour_key(host, user32, kKey); }

  // Device pixels (X's) of a length or place in layout units.
  int device(int units) const { return units * scale; }

  const int scale = desktop_scale();
  GtkWidgetHost host;
  X11User32 user32{host};
  XProbe probe;
};

TEST_F(GtkWidgetHostTest, RunsAtTheScaleAskedFor) {
  show_and_wait();
  EXPECT_EQ(host.scale(), scale) << "GDK does not run at the scale GDK_SCALE asks for";
}

TEST_F(GtkWidgetHostTest, LargePictureNeitherGrowsTheWindowNorItsMinimum) {
  ViewId back =
      host.add_picture_view(0, 8, host.decode_picture(jpeg_bytes(1920, 1080, kGreen), "big"));
  (void)back;
  show_and_wait();
  const PixelRect at = GtkPlatform::client_on_screen(host);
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

// The window draws its first frame, title bar and pictures, before the
// engine starts: the views are made right after it, and load the pages
// asked for meanwhile.
TEST_F(GtkWidgetHostTest, WebViewsAreMadeAfterTheWindowsFirstFrame) {
  TestServer server;
  server.serve("/", {.body = "<html><body>weather</body></html>"});
  host.add_picture_view(0, 8, host.decode_picture(jpeg_bytes(400, 300, kGreen), "green"));
  auto& web = static_cast<GtkWebView&>(host.add_web_view({176, 160, 161, 129}, true));
  auto& player = static_cast<GtkWebView&>(host.add_web_view({264, 272, 305, 153}, false));
  struct Watch {
    GtkWidgetHost& host;
    GtkWebView& web;
    GtkWebView& player;
    gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
    std::optional<bool> made_at_first_frame{};
    bool loaded = false;
    std::string tag{};  // of the shown view's first element, once loaded
    bool mapped = false;
  } watch{host, web, player};
  std::optional<SignalConnection> first_frame;
  const int status = host.run([&] {
    web.navigate(server.url("/"));
    player.navigate(server.url("/"));
    EXPECT_FALSE(web.made());
    EXPECT_FALSE(player.made());
    EXPECT_TRUE(web.busy()) << "the noted navigation counts as begun";
    first_frame.emplace(gtk_widget_get_frame_clock(GTK_WIDGET(host.window())), "after-paint",
                        G_CALLBACK(+[](GdkFrameClock*, Watch* watch) {
                          if (!watch->made_at_first_frame)
                            watch->made_at_first_frame = watch->web.made();
                        }),
                        &watch);
    // Until both pages have loaded, or the deadline.
    g_timeout_add(10, +[](gpointer data) -> gboolean {
      auto* watch = static_cast<Watch*>(data);
      watch->loaded = watch->web.made() && watch->player.made() && !watch->web.busy() &&
                      !watch->player.busy();
      if (!watch->loaded && g_get_monotonic_time() < watch->deadline) return G_SOURCE_CONTINUE;
      if (watch->loaded) {
        watch->tag = watch->web.tag_name(0);
        watch->mapped = gtk_widget_get_mapped(watch->web.widget());
      }
      watch->host.close();
      return G_SOURCE_REMOVE;
    }, &watch);
  });
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(watch.made_at_first_frame.has_value()) << "the window drew no frame";
  EXPECT_FALSE(*watch.made_at_first_frame) << "the engine started before the first frame";
  ASSERT_TRUE(watch.loaded) << "the pages asked for before the first frame did not load";
  EXPECT_EQ(watch.tag, "HTML");
  EXPECT_EQ(server.requests("/"), 2);
  EXPECT_TRUE(watch.mapped) << "the shown view was not shown";
  EXPECT_FALSE(gtk_widget_get_visible(player.widget()));
}

constexpr std::array<std::byte, 2> kHuffmanTableMarker{std::byte{0xFF}, std::byte{0xC4}};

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
  auto shown = [&] {
    return probe.screen_pixel(device(kClient.left + 50), device(kClient.top + 50));
  };
  ASSERT_TRUE(pump_until([&] { return looks_like(shown(), kBlueish); })) << std::hex << shown();

  host.set_picture(view, host.load_picture(path));  // the same file again
  pump_for(100ms);
  EXPECT_TRUE(looks_like(shown(), kBlueish)) << std::hex << shown();

  write_file(path, jpeg_bytes(400, 300, kReddish));
  host.set_picture(view, host.load_picture(path));
  EXPECT_TRUE(pump_until([&] { return looks_like(shown(), kReddish); })) << std::hex << shown();
}

// The refresh loads every picture whose word the page holds, in turn, and
// the last one stays: a run that ends on the file already shown shares its
// pixels instead of decoding it again, and draws nothing new.
TEST_F(GtkWidgetHostTest, RunThatEndsOnTheShownFileSharesItsPixels) {
  constexpr std::uint32_t kBlueish = 0x2050C0, kReddish = 0xC05020;
  TempDir dir;
  const std::string shown_path = dir.file("sunny.jpg"), other_path = dir.file("rain.jpg");
  write_file(shown_path, jpeg_bytes(400, 300, kBlueish));
  write_file(other_path, jpeg_bytes(400, 300, kReddish));
  auto pixels_of = [](const std::unique_ptr<Picture>& picture) {
    return static_cast<const PixbufPicture&>(*picture).pixels().get();
  };
  std::unique_ptr<Picture> first = host.load_picture(shown_path);
  const DecodedPixels* shown_pixels = pixels_of(first);
  const ViewId view = host.add_picture_view(0, 0, std::move(first));
  show_and_wait();
  auto shown = [&] {
    return probe.screen_pixel(device(kClient.left + 50), device(kClient.top + 50));
  };
  ASSERT_TRUE(pump_until([&] { return looks_like(shown(), kBlueish); })) << std::hex << shown();

  for (int run = 0; run < 2; ++run) {
    std::unique_ptr<Picture> other = host.load_picture(other_path);
    const std::weak_ptr<DecodedPixels> other_pixels =
        static_cast<const PixbufPicture&>(*other).pixels();
    host.set_picture(view, std::move(other));
    host.set_picture(view, host.load_picture(other_path));
    std::unique_ptr<Picture> again = host.load_picture(shown_path);
    EXPECT_EQ(pixels_of(again), shown_pixels) << "run " << run;
    host.set_picture(view, std::move(again));
    // Once the loop has let the replaced pictures go, whatever the window
    // was asked to draw has been asked for; a round trip brings it out.
    ASSERT_TRUE(pump_until([&] { return other_pixels.expired(); })) << "run " << run;
    gdk_display_sync(gdk_display_get_default());
    EXPECT_TRUE(looks_like(shown(), kBlueish)) << "run " << run << ": " << std::hex << shown();
  }

  // Given back to the loop, the replaced pictures are let go: the other file
  // is decoded anew when it is shown.
  std::unique_ptr<Picture> other = host.load_picture(other_path);
  host.set_picture(view, std::move(other));
  EXPECT_TRUE(pump_until([&] { return looks_like(shown(), kReddish); })) << std::hex << shown();
}

// Pictures are decoded in full when first drawn, yet a JPEG that the decoder
// refuses is refused when it is loaded, with the decoder's reason, as the
// refresh expects: the load decodes it at a small size.
TEST_F(GtkWidgetHostTest, JpegWhoseDataDecodersRefuseIsRefusedAtLoad) {
  std::vector<std::byte> bytes = jpeg_bytes(400, 300, 0x2050C0);
  auto table = std::search(bytes.begin(), bytes.end(), kHuffmanTableMarker.begin(),
                           kHuffmanTableMarker.end());
  ASSERT_NE(table, bytes.end());
  // Sixteen code counts that add up to more codes than a table may hold.
  std::fill_n(table + 5, 16, std::byte{0xFF});
  TempDir dir;
  const std::string path = dir.file("broken.jpg");
  write_file(path, bytes);
  try {
    host.load_picture(path);
    ADD_FAILURE() << "a JPEG with a broken Huffman table loaded";
  } catch (const Error& error) {
    EXPECT_EQ(error.action(), "loading picture " + path);
    EXPECT_THAT(error.reason(), HasSubstr("Huffman"));
  }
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

TEST(DisplaysTried, NamesEachDisplayGdkMayTryWithItsVariable) {
  struct Case {
    const char* backends;  // GDK_BACKEND
    const char* wayland;   // WAYLAND_DISPLAY
    const char* x11;       // DISPLAY
    const char* said;
  } cases[] = {
      {nullptr, nullptr, nullptr,
       "tried Wayland \"wayland-0\" (WAYLAND_DISPLAY is not set) and X11 (DISPLAY is not set)"},
      {nullptr, "wayland-1", ":5", "tried Wayland \"wayland-1\" and X11 \":5\""},
      {nullptr, "", "",
       "tried Wayland \"wayland-0\" (WAYLAND_DISPLAY is not set) and X11 (DISPLAY is not set)"},
      {"x11", "wayland-1", ":5", "tried X11 \":5\""},
      {"wayland", nullptr, ":5", "tried Wayland \"wayland-0\" (WAYLAND_DISPLAY is not set)"},
      {"broadway,x11,wayland", "w", ":5", "tried Wayland \"w\" and X11 \":5\""},
      {"*", "w", nullptr, "tried Wayland \"w\" and X11 (DISPLAY is not set)"},
      {"broadway", "w", ":5", "GDK_BACKEND \"broadway\" names neither Wayland nor X11"},
      {"x11wayland", "w", ":5", "GDK_BACKEND \"x11wayland\" names neither Wayland nor X11"},
  };
  for (const Case& c : cases) {
    const auto variable = [&](const char* name) {
      return std::string_view(name) == "WAYLAND_DISPLAY" ? c.wayland : c.x11;
    };
    EXPECT_EQ(displays_tried(c.backends, variable), c.said)
        << (c.backends ? c.backends : "(GDK_BACKEND not set)");
  }
}

// The colour key: a 400 x 300 picture at (0, 8) on a key-coloured client
// area, a web view on it showing a page whose left half is the key colour
// and whose right half is one step off it. Places are in layout units; the
// shapes are checked in the device pixels each of them covers.
class ColourKeyTest : public GtkWidgetHostTest {
 protected:
  void SetUp() override {
    picture =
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
      return probe.screen_pixel(device(kClient.left + 550), device(kClient.top + 150)) ==
                 0x0000FF &&
             probe.screen_pixel(device(kClient.left + 650), device(kClient.top + 150)) == 0x0000FE;
    })) << "the page never showed";
    turn_on_colour_key();
    ASSERT_GT(shape_now(), 0u);
  }

  bool shown_at(int x, int y) { return in_shape_at(ShapeKind::bounding, x, y); }
  bool takes_input_at(int x, int y) { return in_shape_at(ShapeKind::input, x, y); }

  // Whether the page draws `frames` more frames (a moving page does).
  bool wait_for_frames(int frames) {
    int draws = 0;
    SignalConnection counting(static_cast<GtkWebView*>(web)->widget(), "draw",
                              G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer count) -> gboolean {
                                ++*static_cast<int*>(count);
                                return FALSE;
                              }),
                              &draws);
    return pump_until([&] { return draws >= frames; });
  }

  // Whether the device pixels of layout pixel (x, y) lie in the shape of
  // `kind`: all of them or none, else the test fails.
  bool in_shape_at(ShapeKind kind, int x, int y) {
    const XProbe::Shape shape = probe.shape(xid(), kind, client_origin(host));
    int inside = 0;
    for (int dy = 0; dy < scale; ++dy) {
      for (int dx = 0; dx < scale; ++dx) inside += shape.contains(device(x) + dx, device(y) + dy);
    }
    EXPECT_TRUE(inside == 0 || inside == scale * scale)
        << inside << " of the device pixels of " << x << ", " << y << " are in the shape";
    return inside > 0;
  }

  TestServer server;
  WebView* web = nullptr;
  ViewId picture{};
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
  WindowBelow below(0, 0, device(1200), device(900));
  show_and_wait();
  turn_on_colour_key();
  shape_now();
  click_at(device(kClient.left + 100), device(kClient.top + 100));  // on the picture
  EXPECT_EQ(below.presses(), 0);
  click_at(device(kClient.left + 600), device(kClient.top + 500));  // on the cut-out background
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
  auto picture_shown = [&] {
    return probe.screen_pixel(device(kClient.left + 200), device(kClient.top + 150));
  };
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

// The page's script `call`, as the page's own scripts would make it.
void run_script(WebView& web, const std::string& call) {
  webkit_web_view_evaluate_javascript(static_cast<GtkWebView&>(web).view(), call.c_str(), -1,
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

// A key-coloured square that moves across a page in steps, as the page's
// script moves it: the cut-out follows it while the view draws, and each
// place it leaves is drawn and takes input again.
TEST_F(ColourKeyTest, CutOutFollowsAKeyColouredElementThatMoves) {
  server.serve("/moving",
               {.body = "<html><body style=\"margin:0;background:#fff\"><div id=square "
                        "style=\"position:absolute;top:40px;left:10px;width:20px;height:20px;"
                        "background:#0000ff\"></div><script>function step(n) {"
                        "square.style.left = (10 + 40 * n) + 'px'; }</script></body></html>"});
  web->navigate(server.url("/moving"));
  ASSERT_TRUE(pump_until([&] { return !web->busy(); }));
  // The square's middle at step n, in the window's layout pixels.
  auto middle = [](int n) { return std::pair{500 + 20 + 40 * n, 100 + 50}; };
  // Whether layout pixel (x, y)'s first device pixel lies in both shapes
  // (true), in neither (false) or in one of them only (nothing).
  auto in_shapes = [&](std::pair<int, int> at) -> std::optional<bool> {
    const bool shown =
        probe.shape(xid(), ShapeKind::bounding, client_origin(host)).contains(device(at.first), device(at.second));
    const bool input =
        probe.shape(xid(), ShapeKind::input, client_origin(host)).contains(device(at.first), device(at.second));
    if (shown != input) return std::nullopt;
    return shown;
  };
  auto on_screen = [&](std::pair<int, int> at) {
    return probe.screen_pixel(device(kClient.left + at.first), device(kClient.top + at.second));
  };
  for (int n = 0; n < 5; ++n) {
    if (n > 0) run_script(*web, "step(" + std::to_string(n) + ")");
    EXPECT_TRUE(pump_until([&] {
      return in_shapes(middle(n)) == false && (n == 0 || in_shapes(middle(n - 1)) == true);
    })) << "step "
        << n;
    if (n == 0) continue;
    EXPECT_TRUE(pump_until([&] { return on_screen(middle(n - 1)) == 0xFFFFFF; }))
        << "the place left at step " << n << " shows " << std::hex << on_screen(middle(n - 1));
    EXPECT_EQ(in_shapes(middle(n - 1)), true) << "step " << n;
  }
  // The page's other pixels stayed all the while.
  EXPECT_EQ(in_shapes({500 + 100, 100 + 90}), true);
  EXPECT_EQ(in_shapes(middle(0)), true);
}

// A page that keeps drawing but never changes which of its pixels have the
// key colour costs the X server nothing: the window's shape is not set again.
TEST_F(ColourKeyTest, PageThatMovesWithoutChangingTheShapeSetsNoShape) {
  server.serve("/turning",
               {.body = "<html><body style=\"margin:0;background:#fff\"><div "
                        "style=\"margin:30px 80px;width:40px;height:40px;background:#3c8c3c;"
                        "animation:turn 1s linear infinite\"></div><style>@keyframes turn "
                        "{ to { transform: rotate(360deg); } }</style></body></html>"});
  web->navigate(server.url("/turning"));
  ASSERT_TRUE(pump_until([&] { return !web->busy(); }));
  // The page's left half, key-coloured before, is white now.
  ASSERT_TRUE(pump_until([&] {
    return probe.screen_pixel(device(kClient.left + 510), device(kClient.top + 190)) == 0xFFFFFF;
  }));
  shape_now();
  ShapeWatch watch(xid());
  // Thirty frames of the turning square: three shape updates at the least.
  ASSERT_TRUE(wait_for_frames(30));
  EXPECT_EQ(watch.changes(), 0);
  EXPECT_TRUE(shown_at(600, 190));
  EXPECT_FALSE(shown_at(800, 650)) << "the key-coloured background stays cut out";
}

// A page that has kept moving for a while has its shape searched less
// often; a key-coloured element that then appears is cut out all the same.
TEST_F(ColourKeyTest, KeyColouredElementAppearingInAMovingPageIsCutOut) {
  server.serve("/turning-then-key",
               {.body = "<html><body style=\"margin:0;background:#fff\"><div "
                        "style=\"margin:30px 80px;width:40px;height:40px;background:#3c8c3c;"
                        "animation:turn 1s linear infinite\"></div><div id=square "
                        "style=\"position:absolute;top:80px;left:10px;width:20px;height:20px;"
                        "background:#0000ff;display:none\"></div><style>@keyframes turn "
                        "{ to { transform: rotate(360deg); } }</style></body></html>"});
  web->navigate(server.url("/turning-then-key"));
  ASSERT_TRUE(pump_until([&] { return !web->busy(); }));
  ASSERT_TRUE(pump_until([&] { return shown_at(520, 190); })) << "the white page never showed";
  // Sixty frames of the turning square: a second of searches that find the
  // shape as it was, which slow to their slowest.
  ASSERT_TRUE(wait_for_frames(60));
  run_script(*web, "square.style.display = 'block'");
  EXPECT_TRUE(pump_until([&] { return !shown_at(520, 190); }))
      << "the key-coloured square was not cut out";
  EXPECT_FALSE(takes_input_at(520, 190));
  EXPECT_TRUE(shown_at(600, 190)) << "the page around it stays";
}

// A text field that lies over a moving page stays where the page beneath
// it has the key colour: the page drawn alone would leave the field out.
TEST_F(ColourKeyTest, FieldOverAMovingPageStaysOverItsKeyColour) {
  server.serve("/key-and-turning",
               {.body = "<html><body style=\"margin:0;background:#0000ff\"><div "
                        "style=\"margin:30px 130px;width:40px;height:40px;background:#3c8c3c;"
                        "animation:turn 1s linear infinite\"></div><style>@keyframes turn "
                        "{ to { transform: rotate(360deg); } }</style></body></html>"});
  host.add_text_field({510, 110, 60, 30}, true, "Text1");
  GtkPlatform::show(host);
  web->navigate(server.url("/key-and-turning"));
  ASSERT_TRUE(pump_until([&] { return !web->busy(); }));
  ASSERT_TRUE(pump_until([&] { return !shown_at(650, 190); })) << "the page never showed";
  // Searches of the page's drawn part, which the field lies on.
  ASSERT_TRUE(wait_for_frames(30));
  EXPECT_TRUE(shown_at(540, 125)) << "the field was cut out with the page beneath it";
  EXPECT_TRUE(takes_input_at(540, 125));
  EXPECT_FALSE(shown_at(540, 175)) << "the page's key colour below the field";
  EXPECT_TRUE(shown_at(650, 150)) << "the turning square";
}

// A board of single device pixels: at a desktop scale the page is drawn
// finer than the layout's units, and its key pixels are cut out as drawn.
TEST_F(ColourKeyTest, CheckerboardPageOfTheKeyColourIsShapedWhole) {
  server.serve(
      "/checker",
      {.body = "<html><body style=\"margin:0\"><canvas id=c style=\"width:200px;height:100px\">"
               "</canvas><script>const r = devicePixelRatio, w = 200 * r, h = 100 * r;"
               "c.width = w; c.height = h; const g = c.getContext('2d'); g.fillStyle = '#fff';"
               "g.fillRect(0, 0, w, h); g.fillStyle = '#00f';"
               "for (let y = 0; y < h; y++) for (let x = y % 2; x < w; x += 2)"
               "  g.fillRect(x, y, 1, 1);</script></body></html>"});
  web->navigate(server.url("/checker"));
  ASSERT_TRUE(pump_until([&] { return !web->busy(); }));
  // Device pixel (x, y) of the board, on the screen and in the window.
  const int board_x = device(500), board_y = device(100);
  // A white pixel of the board where the last page had the key colour.
  ASSERT_TRUE(pump_until([&] {
    return probe.screen_pixel(device(kClient.left) + board_x + 1, device(kClient.top) + board_y) ==
           0xFFFFFF;
  })) << "the board never showed";
  const std::size_t rects = shape_now();
  EXPECT_GT(rects, 10'000u);
  EXPECT_GT(probe.shape_rects(xid(), ShapeKind::bounding), 10'000);
  const XProbe::Shape shown = probe.shape(xid(), ShapeKind::bounding, client_origin(host));
  const XProbe::Shape input = probe.shape(xid(), ShapeKind::input, client_origin(host));
  int wrong = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool white = (x + y) % 2 == 1;
      wrong += shown.contains(board_x + x, board_y + y) != white;
      wrong += input.contains(board_x + x, board_y + y) != white;
    }
  }
  EXPECT_EQ(wrong, 0) << "the board's corner is not cut out pixel for pixel";
}

// A picture's pixel of the key colour is cut out as exactly the device
// pixels it is enlarged to, and the picture shows sharp around it: each of
// its pixels as scale x scale device pixels of its own colour, up to its
// last row and column (an odd size, so no multiple of any scale).
TEST_F(ColourKeyTest, PicturePixelOfTheKeyColourIsCutOutWhereItIsDrawn) {
  constexpr int kWidth = 401, kHeight = 301, kTop = 8;
  // A colour for nearly every pixel: few share one.
  const std::vector<std::byte> bytes = jpeg_bytes(kWidth, kHeight, [](int x, int y) {
    return static_cast<std::uint32_t>(x * 5 % 256) << 16 |
           static_cast<std::uint32_t>(y * 3 % 256) << 8 | 0x40;
  });
  const std::vector<std::uint32_t> decoded = decoded_pixels(bytes);
  auto colour_at = [&](int x, int y) { return decoded[static_cast<std::size_t>(y) * kWidth + x]; };
  const std::uint32_t key_rgb = colour_at(380, 280);
  host.set_picture(picture, host.decode_picture(bytes, "401x301"));
  set_colour_key(host, user32,
                 (key_rgb >> 16 & 0xFF) | (key_rgb & 0xFF00) | (key_rgb & 0xFF) << 16);
  shape_now();

  // Picture pixels near its bottom-right corner, and the key-coloured
  // background beyond it.
  struct Area {
    int left = 370, top = 270, right = kWidth + 3, bottom = kHeight + 3;
  } area;
  auto expected_colour = [&](int x, int y) {
    return x < kWidth && y < kHeight ? colour_at(x, y) : key_rgb;
  };
  auto screen = [&] {
    return probe.screen_pixels(device(kClient.left + area.left),
                               device(kClient.top + kTop + area.top),
                               device(area.right - area.left), device(area.bottom - area.top));
  };
  const int columns = device(area.right - area.left);
  // Wrong device pixels of the area: in the shapes where the key colour
  // is not, or showing other than their picture pixel's colour.
  auto wrong_pixels = [&](std::string* first) {
    const XProbe::Shape shown = probe.shape(xid(), ShapeKind::bounding, client_origin(host));
    const XProbe::Shape input = probe.shape(xid(), ShapeKind::input, client_origin(host));
    const std::vector<std::uint32_t> on_screen = screen();
    int wrong = 0;
    for (int y = device(area.top); y < device(area.bottom); ++y) {
      for (int x = device(area.left); x < device(area.right); ++x) {
        const std::uint32_t colour = expected_colour(x / scale, y / scale);
        const bool stays = colour != key_rgb;
        const int wx = x, wy = device(kTop) + y;
        const std::uint32_t seen =
            on_screen[static_cast<std::size_t>(y - device(area.top)) * columns +
                      (x - device(area.left))];
        const bool bad = shown.contains(wx, wy) != stays || input.contains(wx, wy) != stays ||
                         (stays && seen != colour);
        if (bad && wrong++ == 0 && first) {
          std::ostringstream text;
          text << "device pixel " << wx << ", " << wy << ": shows " << std::hex << seen
               << ", picture " << colour << ", key " << key_rgb;
          *first = text.str();
        }
      }
    }
    return wrong;
  };
  // The shape is there; the screen shows the new picture once it has drawn.
  EXPECT_TRUE(pump_until([&] { return wrong_pixels(nullptr) == 0; }));
  std::string first;
  EXPECT_EQ(wrong_pixels(&first), 0) << first;
  int keyed = 0;
  for (int y = area.top; y < kHeight; ++y) {
    for (int x = area.left; x < kWidth; ++x) keyed += colour_at(x, y) == key_rgb;
  }
  EXPECT_GE(keyed, 1);
  EXPECT_LT(keyed, 100) << "the picture's colours should change from pixel to pixel";
}

}  // namespace
}  // namespace velumo::gtk

namespace velumo::testing::contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Gtk, HostContract, gtk::GtkPlatform);
}  // namespace velumo::testing::contract

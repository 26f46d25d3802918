// Paints Velumo's pictures and icon into a folder:
//   default_backdrop.jpg  green rolling fields with a single tree
//   sunny.jpg  rain.jpg (the cloudy scene)  rainy.jpg  snowy.jpg
//   velumo.png  velumo.ico  (32 x 32, 16 colours: the window's icon)
//   velumo-16.png ... velumo-256.png  (the desktop's icon, full colour with
//   transparent corners, drawn anew at each size so that every size is sharp)
// Run through scripts/paint-assets. Every colour keeps well away from pure
// blue, the window's key colour, so no picture lets the pointer through.
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kPi = 3.14159265358979323846;

// Channels run from 0 to 1, as cairo takes them, not from 0 to 255.
struct Rgb {
  double r, g, b;
};

// Splits 0xRRGGBB into its channels and divides each by 255, so 0xFF8000 becomes 1.0, 0.502 and
// 0.0. Bits above the low 24 are ignored.
constexpr Rgb hex(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// A fixed sequence, so that every run paints the same pictures.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed) {}
  double next() {
    // Unsigned arithmetic wraps at 32 bits, so overflow is well defined here and the sequence
    // depends on the seed alone.
    state_ = state_ * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves a 24-bit number, and dividing by 2^24 gives a value from 0 up
    // to, but not including, 1.
    return (state_ >> 8) / 16777216.0;
  }
  double between(double low, double high) { return low + (high - low) * next(); }

 private:
  std::uint32_t state_;
};

// One row of kScenes, turned into a picture by paint_scene. The rows fill the fields by position,
// so a field moved here must move there too.
struct Scene {
  const char* file;
  Rgb sky_top, sky_bottom;
  std::array<Rgb, 4> hills;  // far to near
  Rgb tree_crown;
  bool sun;
  int clouds;
  Rgb cloud;
  bool rain;
  // Also chooses the tree: paint_scene passes this on as paint_tree's bare flag, and tree_crown
  // then goes unread.
  bool snow;
};

void set(cairo_t* cr, Rgb c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void paint_sky(cairo_t* cr, const Scene& s) {
  // The gradient spans only the upper half. Below it cairo carries the last colour on, and the
  // hills cover that part.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kHeight * 0.5);
  cairo_pattern_add_color_stop_rgb(sky, 0, s.sky_top.r, s.sky_top.g, s.sky_top.b);
  cairo_pattern_add_color_stop_rgb(sky, 1, s.sky_bottom.r, s.sky_bottom.g, s.sky_bottom.b);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
}

void paint_sun(cairo_t* cr) {
  const double x = 650, y = 160;  // inside the window's first view of the picture
  // The glow fades from 80% at radius 40 to nothing at radius 420. Past that it stays fully
  // transparent, so painting the whole surface tints only the sun's surroundings.
  cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 40, x, y, 420);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.95, 0.7, 0.8);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.95, 0.7, 0.0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  set(cr, hex(0xFFE9A0));
  cairo_arc(cr, x, y, 95, 0, 2 * kPi);
  cairo_fill(cr);
  set(cr, hex(0xFFF6D8));
  cairo_arc(cr, x, y, 70, 0, 2 * kPi);
  cairo_fill(cr);
}

void paint_cloud(cairo_t* cr, double x, double y, double size, Rgb colour, double alpha) {
  set(cr, colour, alpha);
  // Each puff is an x offset, a y offset and a radius, all in units of size. With size 100 the
  // second one is a disc of radius 80, centred 90 right of and 15 below the cloud's centre.
  const double puffs[][3] = {{0, 0, 1.0},       {0.9, 0.15, 0.8},   {-0.9, 0.2, 0.75},
                             {0.4, -0.45, 0.8}, {-0.4, -0.35, 0.7}, {1.6, 0.35, 0.55},
                             {-1.6, 0.4, 0.5}};
  for (const auto& p : puffs) {
    // Without a new sub-path cairo would draw a line from the end of one disc to the start of the
    // next.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + p[0] * size, y + p[1] * size, p[2] * size, 0, 2 * kPi);
  }
  // One fill for all the puffs: filled one by one, the translucent discs would show darker or
  // lighter seams where they overlap.
  cairo_fill(cr);
}

// Fills everything from a wavy crest down to the picture's bottom edge. The two sine weights add
// up to 1, so the crest stays within amplitude of base: base 430 and amplitude 60 keep it between
// y = 370 and 490. The minus sign makes a positive wave rise, as y grows downwards.
void paint_hill(cairo_t* cr, double base, double amplitude, double phase, double waves,
                Rgb colour) {
  cairo_move_to(cr, 0, kHeight);
  // The width is a multiple of 8, so the last step lands exactly on the right edge.
  for (int x = 0; x <= kWidth; x += 8) {
    const double t = static_cast<double>(x) / kWidth;
    const double y = base - amplitude * (0.6 * std::sin(t * waves * kPi + phase) +
                                         0.4 * std::sin(t * waves * 2.3 * kPi + phase * 1.7));
    cairo_line_to(cr, x, y);
  }
  cairo_line_to(cr, kWidth, kHeight);
  cairo_close_path(cr);
  // The shade starts at the highest point the crest can reach and darkens to 70% of the colour at
  // the bottom edge.
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, base - amplitude, 0, kHeight);
  cairo_pattern_add_color_stop_rgb(shade, 0, colour.r, colour.g, colour.b);
  cairo_pattern_add_color_stop_rgb(shade, 1, colour.r * 0.7, colour.g * 0.7, colour.b * 0.7);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
}

// Draws the trunk, then either snow-tipped branches or a leafy crown. The offsets are relative to
// the trunk's foot at (x, ground), with negative y going up; crown is used only when the tree is
// not bare.
void paint_tree(cairo_t* cr, double x, double ground, Rgb crown, bool bare) {
  set(cr, hex(0x5A3D28));
  cairo_move_to(cr, x - 16, ground);
  cairo_line_to(cr, x - 9, ground - 190);
  cairo_line_to(cr, x + 9, ground - 190);
  cairo_line_to(cr, x + 16, ground);
  cairo_close_path(cr);
  cairo_fill(cr);
  if (bare) {
    cairo_set_line_width(cr, 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Each branch runs from the first point to the second. The first three start in or just above
    // the trunk; the last two fork off halfway along the first two, as (-45, -235) is the midpoint
    // of the first branch.
    const double branches[][4] = {{0, -180, -90, -290},
                                  {0, -170, 80, -300},
                                  {0, -200, 10, -330},
                                  {-45, -235, -120, -250},
                                  {40, -240, 120, -270}};
    for (const auto& b : branches) {
      cairo_move_to(cr, x + b[0], ground + b[1]);
      cairo_line_to(cr, x + b[2], ground + b[3]);
    }
    cairo_stroke(cr);
    set(cr, hex(0xF4F7FA));
    for (const auto& b : branches) {
      // The blob of snow sits 4 pixels below the branch's tip, so that it covers the rounded end.
      cairo_arc(cr, x + b[2], ground + b[3] + 4, 14, 0, 2 * kPi);
      cairo_fill(cr);
    }
    return;
  }
  const double puffs[][3] = {
      {0, -300, 120}, {-85, -250, 90}, {85, -255, 92}, {-40, -360, 85}, {50, -350, 88}};
  for (const auto& p : puffs) {
    set(cr, crown);
    cairo_arc(cr, x + p[0], ground + p[1], p[2], 0, 2 * kPi);
    cairo_fill(cr);
  }
  set(cr, {crown.r * 1.2, crown.g * 1.15, crown.b * 1.1}, 0.35);
  // A paler, translucent disc on the upper left lightens the crown there.
  cairo_arc(cr, x - 30, ground - 340, 60, 0, 2 * kPi);
  cairo_fill(cr);
}

void paint_rain(cairo_t* cr) {
  Random random(7);
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 900; ++i) {
    // Streaks may start left of and above the picture, because they slant down to the right: one
    // 60 long moves 21 to the right. Starting all of them inside would leave the top and left
    // edges thinner.
    const double x = random.between(-200, kWidth), y = random.between(-50, kHeight);
    const double length = random.between(30, 70);
    set(cr, hex(0xC8D2DC), random.between(0.25, 0.6));
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + length * 0.35, y + length);
    // Each streak is stroked by itself, since each has its own alpha and a stroke uses a single
    // source.
    cairo_stroke(cr);
  }
}

void paint_snow(cairo_t* cr) {
  Random random(11);
  for (int i = 0; i < 700; ++i) {
    set(cr, hex(0xFFFFFF), random.between(0.55, 0.95));
    cairo_arc(cr, random.between(0, kWidth), random.between(0, kHeight), random.between(2, 7), 0,
              2 * kPi);
    cairo_fill(cr);
  }
}

// Paints from back to front, each step covering the ones before it, so the order of the calls is
// the depth of the scene. Rain and snow come last and fall in front of everything.
void paint_scene(cairo_t* cr, const Scene& s) {
  paint_sky(cr, s);
  if (s.sun) paint_sun(cr);
  // The seed is the same for every scene, so scenes share their first clouds and differ in how
  // many follow.
  Random random(3);
  for (int i = 0; i < s.clouds; ++i) {
    paint_cloud(cr, random.between(0, kWidth), random.between(40, 300), random.between(50, 110),
                s.cloud, random.between(0.75, 0.95));
  }
  // The window first shows the top-left 832 x 683 pixels: the scene's
  // horizon, tree and sun lie there.
  paint_hill(cr, 430, 60, 0.4, 1.6, s.hills[0]);
  paint_hill(cr, 500, 70, 2.1, 1.2, s.hills[1]);
  paint_hill(cr, 590, 55, 4.0, 1.0, s.hills[2]);
  // At x = 300 the second hill's crest lies near y = 509 and the third's near 600, so a foot at
  // 540 stands on the second hill. Changing either hill's numbers can leave the tree floating or
  // buried.
  paint_tree(cr, 300, 540, s.tree_crown, s.snow);
  paint_hill(cr, 700, 50, 1.3, 0.8, s.hills[3]);
  if (s.rain) paint_rain(cr);
  if (s.snow) paint_snow(cr);
}

bool save_jpeg(cairo_surface_t* surface, const std::string& path) {
  // The pixbuf is a copy of the surface's pixels, released below; the surface stays the caller's.
  GdkPixbuf* pixbuf =
      gdk_pixbuf_get_from_surface(surface, 0, 0, cairo_image_surface_get_width(surface),
                                  cairo_image_surface_get_height(surface));
  GError* error = nullptr;
  const bool saved =
      gdk_pixbuf_save(pixbuf, path.c_str(), "jpeg", &error, "quality", "88", nullptr);
  if (!saved) {
    std::fprintf(stderr, "paint: %s: %s\n", path.c_str(), error->message);
    g_error_free(error);
  }
  g_object_unref(pixbuf);
  return saved;
}

// ---- the icon: 32 x 32 in the 16 standard colours ----

constexpr std::array<std::uint32_t, 16> kPalette{
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Returns the index of the palette colour with the smallest squared distance in red, green and
// blue. For 0x00C0C0, 0x00FFFF is at 7938 and 0x008080 at 8192, so the answer is 14. Pure blue
// itself goes to 0x000080, index 4.
int nearest(std::uint32_t rgb) {
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 16; ++i) {
    if (kPalette[i] == 0x0000FF) continue;  // never the key colour
    long distance = 0;
    for (int shift : {16, 8, 0}) {
      const long d = static_cast<long>((rgb >> shift) & 0xFF) -
                     static_cast<long>((kPalette[i] >> shift) & 0xFF);
      distance += d * d;
    }
    // A negative best_distance means that nothing has been compared yet. On a tie the lower index
    // stays.
    if (best_distance < 0 || distance < best_distance) best = i, best_distance = distance;
  }
  return best;
}

// Draws the icon with cairo, then snaps each pixel to the palette, including the blended ones that
// smoothing leaves along edges. The result is 32 rows of 32 palette indices, top row first, which
// both icon writers take.
std::vector<int> paint_icon() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 32, 32);
  cairo_t* cr = cairo_create(surface);
  set(cr, hex(0x00C0C0));
  cairo_paint(cr);
  set(cr, hex(0xFFFF00));
  cairo_arc(cr, 22, 10, 6.5, 0, 2 * kPi);
  cairo_fill(cr);
  set(cr, hex(0xFFFFFF));
  cairo_arc(cr, 9, 12, 4, 0, 2 * kPi);
  cairo_arc(cr, 13, 10, 4.5, 0, 2 * kPi);
  cairo_fill(cr);
  set(cr, hex(0x00A000));
  cairo_move_to(cr, 0, 32);
  cairo_curve_to(cr, 6, 18, 20, 18, 32, 26);
  cairo_line_to(cr, 32, 32);
  cairo_fill(cr);
  set(cr, hex(0x008000));
  cairo_move_to(cr, 0, 32);
  cairo_curve_to(cr, 12, 24, 24, 26, 32, 32);
  cairo_fill(cr);
  cairo_destroy(cr);
  // Pending drawing must reach the pixel memory before it is read directly.
  cairo_surface_flush(surface);
  std::vector<int> indices(32 * 32);
  const auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Rows are stride bytes apart. A pixel is a 32-bit word whose top byte is unused in this
      // format, hence the mask.
      indices[y * 32 + x] =
          nearest(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
    }
  }
  cairo_surface_destroy(surface);
  return indices;
}

bool save_icon_png(const std::vector<int>& indices, const std::string& path) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 32, 32);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const std::uint32_t rgb = kPalette[indices[y * 32 + x]];
      // Three bytes a pixel, without alpha; the row stride comes from the pixbuf because rows may
      // be padded.
      guchar* p = pixels + y * stride + x * 3;
      p[0] = rgb >> 16, p[1] = (rgb >> 8) & 0xFF, p[2] = rgb & 0xFF;
    }
  }
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
  if (!saved) g_error_free(error);
  g_object_unref(pixbuf);
  return saved;
}

// Appends the low 16 bits, low byte first, as ICO files store numbers. put32 builds on it: 744
// becomes E8 02 00 00.
void put16(std::vector<unsigned char>& out, unsigned value) {
  out.push_back(value & 0xFF);
  out.push_back((value >> 8) & 0xFF);
}
void put32(std::vector<unsigned char>& out, unsigned value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// An ICO file holding one 32 x 32, 4 bits per pixel image.
bool save_icon_ico(const std::vector<int>& indices, const std::string& path) {
  constexpr unsigned kXorBytes = 32 * 32 / 2;  // 4 bits a pixel, rows of 16 bytes
  constexpr unsigned kAndBytes = 32 * 4;       // 1 bit a pixel, rows padded to 4 bytes
  // The 40-byte header, 16 palette entries of 4 bytes and both bitmaps: 40 + 64 + 512 + 128 = 744.
  constexpr unsigned kImageBytes = 40 + 16 * 4 + kXorBytes + kAndBytes;
  std::vector<unsigned char> out;
  put16(out, 0), put16(out, 1), put16(out, 1);  // reserved, icon, one image
  out.insert(out.end(), {32, 32, 16, 0});       // width, height, colours, reserved
  // Planes, bits per pixel, the image's size and its offset, which is the 6-byte file header plus
  // this one 16-byte entry.
  put16(out, 1), put16(out, 4), put32(out, kImageBytes), put32(out, 6 + 16);
  put32(out, 40), put32(out, 32), put32(out, 64);  // header size, width, height of XOR + AND
  put16(out, 1), put16(out, 4), put32(out, 0), put32(out, kXorBytes + kAndBytes);
  // The resolution is left at zero, then come 16 colours used and zero for the important ones. The
  // palette follows, stored as blue, green, red and a zero byte.
  put32(out, 0), put32(out, 0), put32(out, 16), put32(out, 0);
  for (std::uint32_t rgb : kPalette)
    out.insert(out.end(), {static_cast<unsigned char>(rgb & 0xFF),
                           static_cast<unsigned char>((rgb >> 8) & 0xFF),
                           static_cast<unsigned char>(rgb >> 16), 0});
  for (int y = 31; y >= 0; --y) {  // bottom-up
    // Two pixels share a byte, the left one in the high half: indices 14 and 3 give 0xE3.
    for (int x = 0; x < 32; x += 2)
      out.push_back(static_cast<unsigned char>(indices[y * 32 + x] << 4 | indices[y * 32 + x + 1]));
  }
  out.insert(out.end(), kAndBytes, 0);  // every pixel opaque
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

// ---- the desktop's icon: the same picture in full colour, at every size ----

constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// A rounded tile of sky with the sun, a cloud and two hills. The shapes are
// laid out on a 32-unit grid and drawn at the target size, so that no size
// is a scaled copy of another; the tile's edges fall on whole pixels.
void paint_desktop_icon(cairo_t* cr, int size) {
  // At least one whole pixel: 16 gives 1, 48 gives 2 (1.5 rounds away from zero) and 256 gives 8.
  const double margin = std::max(1L, std::lround(size / 32.0));
  const double side = size - 2 * margin, radius = size * 0.18;
  // Four quarter circles, clockwise from the top right; cairo joins them with the straight sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, margin + side - radius, margin + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, margin + side - radius, margin + side - radius, radius, 0, kPi / 2);
  cairo_arc(cr, margin + radius, margin + side - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, margin + radius, margin + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
  // Everything after this is confined to the tile, so the corners keep the surface's initial
  // transparency.
  cairo_clip(cr);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, size);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.24, 0.62, 0.86);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.75, 0.89, 0.96);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);

  const double unit = size / 32.0;
  // From here on coordinates are grid units; at size 48 one unit is 1.5 pixels. The clip was set
  // in pixels before this and is not scaled.
  cairo_scale(cr, unit, unit);
  set(cr, hex(0xFFD84A));
  cairo_arc(cr, 22, 10, 5.5, 0, 2 * kPi);
  cairo_fill(cr);
  set(cr, hex(0xFFFFFF));
  cairo_new_sub_path(cr);
  cairo_arc(cr, 8.5, 13, 3.5, 0, 2 * kPi);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 12.5, 11, 4.5, 0, 2 * kPi);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 16.5, 13.5, 3, 0, 2 * kPi);
  // Fills the gap under the three puffs and gives the cloud a flat base.
  cairo_rectangle(cr, 8.5, 13, 8, 3.5);
  cairo_fill(cr);
  set(cr, hex(0x5DAE3C));
  cairo_move_to(cr, 0, 32);
  cairo_curve_to(cr, 6, 18, 20, 18, 32, 25);
  cairo_line_to(cr, 32, 32);
  cairo_fill(cr);
  set(cr, hex(0x3C8A2A));
  cairo_move_to(cr, 0, 32);
  cairo_curve_to(cr, 12, 23, 24, 25, 32, 30);
  cairo_line_to(cr, 32, 32);
  cairo_fill(cr);
}

bool save_desktop_icon(int size, const std::string& path) {
  // This format has alpha and starts out fully transparent, which the tile's corners rely on.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  paint_desktop_icon(cr, size);
  cairo_destroy(cr);
  const bool saved = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  if (!saved) std::fprintf(stderr, "paint: %s: cannot write\n", path.c_str());
  cairo_surface_destroy(surface);
  return saved;
}

// clang-format off
const Scene kScenes[] = {
    // file                  sky top          sky bottom       hills, far to near                                            tree crown       sun    clouds cloud            rain   snow
    {"default_backdrop.jpg", hex(0x6FA8DC), hex(0xD8ECF7), {hex(0x8DBF6A), hex(0x6FAE4C), hex(0x5A9A3C), hex(0x4C8A30)}, hex(0x3F7A2A), false, 5,  hex(0xFFFFFF), false, false},
    {"sunny.jpg",            hex(0x3D8FD8), hex(0xBFE3F5), {hex(0xA6C85A), hex(0x8DBA44), hex(0x78AA36), hex(0x67982C)}, hex(0x4E8A2A), true,  1,  hex(0xFFFFFF), false, false},
    {"rain.jpg",             hex(0x7D8C9C), hex(0xC9D1D8), {hex(0x7E9A74), hex(0x6A8A60), hex(0x5A7C50), hex(0x4C6E44)}, hex(0x40683A), false, 14, hex(0xE4E8EC), false, false},
    {"rainy.jpg",            hex(0x3E4650), hex(0x7A838C), {hex(0x56705A), hex(0x4A644E), hex(0x3E5842), hex(0x334C38)}, hex(0x2E4A30), false, 16, hex(0x8A929A), true,  false},
    {"snowy.jpg",            hex(0xA9B4BF), hex(0xE6EBEF), {hex(0xDCE3EA), hex(0xEEF2F5), hex(0xE2E8EE), hex(0xF7F9FB)}, hex(0x4A5A4A), false, 6,  hex(0xF2F4F6), false, true},
};
// clang-format on

}  // namespace

// Returns 0 when every file was written, 1 when any failed and 2 for wrong usage. The folder must
// already exist, as nothing here creates it.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;
  for (const Scene& scene : kScenes) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    paint_scene(cr, scene);
    cairo_destroy(cr);
    // The save stands before && so that it runs even after an earlier failure; the other way
    // round, one failed file would skip all later ones.
    ok = save_jpeg(surface, folder + "/" + scene.file) && ok;
    cairo_surface_destroy(surface);
  }
  const std::vector<int> icon = paint_icon();
  ok = save_icon_png(icon, folder + "/velumo.png") && ok;
  ok = save_icon_ico(icon, folder + "/velumo.ico") && ok;
  for (int size : kIconSizes) {
    ok = save_desktop_icon(size, folder + "/velumo-" + std::to_string(size) + ".png") && ok;
  }
  return ok ? 0 : 1;
}

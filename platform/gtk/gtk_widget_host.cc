#include "platform/gtk/gtk_widget_host.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/error.h"
#include "platform/gtk/picture_surface.h"
#include "platform/jpeg_check.h"

namespace velumo::gtk {
namespace {

// The entry shows the start of the text only; the host keeps it whole.
constexpr std::size_t kMostShownTextBytes = 4096;

// A shape is recomputed at most this often while pages keep drawing.
constexpr gint64 kShapeIntervalUs = 100'000;

// X servers without BIG-REQUESTS refuse shape requests of more than about
// 32,000 rectangles; a larger shape goes in several requests.
constexpr std::size_t kMostRectsPerRequest = 16'000;

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// The start of `text`, cut at a character boundary.
std::string shown_part(TextView text) {
  if (text.size() <= kMostShownTextBytes) return std::string(text);
  std::size_t end = kMostShownTextBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

struct SizeCheck {
  bool too_large = false;
  int width = 0;
  int height = 0;
};

void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* check = static_cast<SizeCheck*>(data);
  check->width = width;
  check->height = height;
  if (!picture_size_allowed(width, height)) {
    check->too_large = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);  // stops the loader before it allocates
  }
}

}  // namespace

DecodedPixels::DecodedPixels(GObjectPtr<GdkPixbuf> pixbuf)
    : pixbuf_(std::move(pixbuf)),
      width_(gdk_pixbuf_get_width(pixbuf_.get())),
      height_(gdk_pixbuf_get_height(pixbuf_.get())) {}

cairo_surface_t* DecodedPixels::surface(GdkWindow* window) {
  if (!surface_) {
    surface_ = picture_surface(window, pixbuf_.get());
    if (surface_) pixbuf_.reset();
  }
  return surface_.get();
}

const std::vector<ShapeRect>& DecodedPixels::pixels_of_colour(std::uint32_t rgb) {
  if (!coloured_ || coloured_->rgb != rgb) {
    // Once per colour: by now the pixels may have to come back from the X server.
    CairoSurfacePtr image = picture_image(pixbuf_.get(), surface_.get(), width_, height_);
    std::vector<ShapeRect> rects;
    if (image) {
      rects = shape_of_colour(
          reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image.get())), width_,
          height_, cairo_image_surface_get_stride(image.get()) / 4, rgb);
    }
    coloured_ = Coloured{rgb, std::move(rects)};
  }
  return coloured_->rects;
}

std::unique_ptr<PixbufPicture> decode_jpeg(std::span<const std::byte> jpeg,
                                           const std::string& name) {
  const std::string action = "loading picture " + name;
  if (jpeg.empty()) throw Error(action, "the file is empty");
  GError* raw_error = nullptr;
  GObjectPtr<GdkPixbufLoader> loader(adopt(gdk_pixbuf_loader_new_with_type("jpeg", &raw_error)));
  GErrorPtr error(raw_error);
  if (!loader) throw Error(action, error ? error->message : "no JPEG decoder");
  SizeCheck check;
  SignalConnection size_prepared(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared),
                                 &check);
  const bool written = gdk_pixbuf_loader_write(
      loader.get(), reinterpret_cast<const guchar*>(jpeg.data()), jpeg.size(), &raw_error);
  error.reset(raw_error);
  raw_error = nullptr;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &raw_error : nullptr);
  if (!error) error.reset(raw_error);
  if (check.too_large) {
    throw Error(action, picture_too_large(check.width, check.height));
  }
  if (!written || !closed)
    throw Error(action, error ? error->message : "not a readable JPEG picture");
  // The decoder takes a cut-off picture without a word, painting the rest grey.
  if (!jpeg_ends_whole(jpeg)) throw Error(action, "the JPEG picture is cut off before its end");
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf) throw Error(action, "not a readable JPEG picture");
  return std::make_unique<PixbufPicture>(std::make_shared<DecodedPixels>(retain(pixbuf)));
}

bool GtkWidgetHost::init_toolkit() {
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "velumo: cannot open the X display%s%s%s: Velumo needs an X server\n",
                 display ? " \"" : "", display ? display : "",
                 display ? "\"" : " (DISPLAY is not set)");
    return false;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(x_display(), &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr,
                 "velumo: the X server has no XTEST extension: the pointer stays where it is\n");
  }
  return true;
}

GtkWidgetHost::GtkWidgetHost() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    signal_sources_.push_back(g_unix_signal_add(
        signal,
        [](gpointer self) -> gboolean {
          static_cast<GtkWidgetHost*>(self)->close();
          return G_SOURCE_CONTINUE;
        },
        this));
  }
}

GtkWidgetHost::~GtkWidgetHost() {
  for (guint source : signal_sources_) g_source_remove(source);
  if (shape_source_) g_source_remove(shape_source_);
  if (shape_scratch_) XDestroyWindow(x_display(), shape_scratch_);
  for (auto& timer : timers_) {
    if (timer->source) g_source_remove(timer->source);
  }
  connections_.clear();
  for (auto& [id, field] : text_fields_) field->changed.disconnect();
  web_views_.clear();
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
  // Lets the toolkit finish tearing down, within bounds.
  for (int i = 0; i < 1000 && g_main_context_pending(nullptr); ++i)
    g_main_context_iteration(nullptr, FALSE);
}

void GtkWidgetHost::require_window() const {
  if (!window_) throw Error("using the window", "the window has not been created");
}

void GtkWidgetHost::set_icon(std::span<const std::byte> png) {
  require_window();
  GObjectPtr<GInputStream> stream(
      adopt(g_memory_input_stream_new_from_data(png.data(), png.size(), nullptr)));
  GError* raw_error = nullptr;
  GObjectPtr<GdkPixbuf> icon(adopt(gdk_pixbuf_new_from_stream(stream.get(), nullptr, &raw_error)));
  GErrorPtr error(raw_error);
  if (!icon) throw Error("loading the window's icon", error ? error->message : "unreadable");
  gtk_window_set_icon(window_, icon.get());
}

void GtkWidgetHost::create_window(TextView caption, PixelRect client) {
  if (window_) throw Error("creating the window", "it exists already");
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, std::string(caption).c_str());
  gtk_window_set_resizable(window_, TRUE);
  // Static gravity: the position is that of the client area, not the frame.
  gtk_window_set_gravity(window_, GDK_GRAVITY_STATIC);
  gtk_window_move(window_, client.left, client.top);
  gtk_window_set_default_size(window_, client.width, client.height);

  fixed_ = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window_), fixed_);
  connections_.emplace_back(fixed_, "draw", G_CALLBACK(on_draw), this);
  connections_.emplace_back(window_, "delete-event", G_CALLBACK(on_delete), this);
  connections_.emplace_back(window_, "size-allocate", G_CALLBACK(on_size_allocate), this);
}

ViewId GtkWidgetHost::add_picture_view(int left, int top, std::unique_ptr<Picture> picture) {
  require_window();
  ViewId id = next_view();
  pictures_[id] = PictureView{left, top, nullptr};
  set_picture(id, std::move(picture));
  return id;
}

ViewId GtkWidgetHost::add_text_field(PixelRect rect, bool shown, TextView text) {
  require_window();
  auto field = std::make_unique<TextField>();
  field->entry = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(field->entry), 1);
  gtk_widget_set_size_request(field->entry, rect.width, rect.height);
  gtk_fixed_put(GTK_FIXED(fixed_), field->entry, rect.left, rect.top);
  gtk_widget_set_no_show_all(field->entry, !shown);
  field->changed =
      SignalConnection(field->entry, "changed", G_CALLBACK(on_entry_changed), field.get());
  ViewId id = next_view();
  text_fields_[id] = std::move(field);
  set_text(id, text);
  return id;
}

WebView& GtkWidgetHost::add_web_view(PixelRect rect, bool shown) {
  require_window();
  // A view that is never shown can never get the gesture that media waits
  // for, so it may play without one.
  GtkWebView* related = web_views_.empty() ? nullptr : web_views_.front().get();
  auto view = std::make_unique<GtkWebView>(loop_, engine_, related, /*autoplay=*/!shown);
  GtkWidget* widget = view->widget();
  gtk_widget_set_size_request(widget, rect.width, rect.height);
  gtk_fixed_put(GTK_FIXED(fixed_), widget, rect.left, rect.top);
  gtk_widget_set_no_show_all(widget, !shown);
  if (shown)
    connections_.emplace_back(widget, "draw", G_CALLBACK(on_child_draw), this, G_CONNECT_AFTER);
  web_views_.push_back(std::move(view));
  return *web_views_.back();
}

TimerId GtkWidgetHost::add_timer(std::chrono::milliseconds interval,
                                 std::function<void()> on_tick) {
  auto timer = std::make_unique<Timer>();
  timer->host = this;
  timer->on_tick = std::move(on_tick);
  timer->source = g_timeout_add(static_cast<guint>(std::max<std::int64_t>(interval.count(), 1)),
                                on_timer, timer.get());
  timers_.push_back(std::move(timer));
  return TimerId{static_cast<int>(timers_.size() - 1)};
}

gboolean GtkWidgetHost::on_timer(gpointer data) {
  auto* timer = static_cast<Timer*>(data);
  if (timer->host->loop_.closing()) return G_SOURCE_CONTINUE;
  EventLoop::guard([&] { timer->on_tick(); });
  return G_SOURCE_CONTINUE;
}

void GtkWidgetHost::stop_timer(TimerId id) {
  auto index = static_cast<std::size_t>(id);
  if (index >= timers_.size()) throw Error("switching off a timer", "there is no such timer");
  Timer& timer = *timers_[index];
  if (timer.source) g_source_remove(std::exchange(timer.source, 0));
}

int GtkWidgetHost::run(std::function<void()> load) {
  require_window();
  gtk_widget_realize(GTK_WIDGET(window_));
  EventLoop::guard(load);
  show();
  const int status = loop_.run();
  gtk_widget_hide(GTK_WIDGET(window_));
  return status;
}

void GtkWidgetHost::show() {
  require_window();
  gtk_widget_show_all(GTK_WIDGET(window_));
}

gboolean GtkWidgetHost::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  // The window stays alive until run() returns: a handler that is waiting
  // now unwinds first, and nothing it touches is gone.
  static_cast<GtkWidgetHost*>(self)->close();
  return TRUE;
}

void GtkWidgetHost::process_pending_events() { loop_.process_pending_events(); }

// ---- painting and the colour key ----

gboolean GtkWidgetHost::on_draw(GtkWidget* widget, cairo_t* cairo, gpointer data) {
  auto* self = static_cast<GtkWidgetHost*>(data);
  gdk_cairo_set_source_rgba(cairo, &self->background_);
  cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cairo);
  cairo_set_operator(cairo, CAIRO_OPERATOR_OVER);
  for (const auto& [id, view] : self->pictures_) {
    if (!view.picture) continue;
    if (self->rendering_) {
      self->paint_key_of_picture(cairo, view);
      continue;
    }
    cairo_surface_t* picture = view.picture->pixels()->surface(gtk_widget_get_window(widget));
    if (!picture) continue;  // out of memory: the background shows
    cairo_set_source_surface(cairo, picture, view.left, view.top);
    cairo_paint(cairo);
  }
  return FALSE;  // the fixed goes on to draw its children on top
}

// For the shape only whether a pixel has the key colour counts: a picture is
// painted as its key-coloured pixels on a plain colour that is not the key,
// so its pixels need not come back from the X server for every shape.
void GtkWidgetHost::paint_key_of_picture(cairo_t* cairo, const PictureView& view) {
  auto set_colour = [&](std::uint32_t rgb) {
    cairo_set_source_rgb(cairo, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
  };
  DecodedPixels& pixels = *view.picture->pixels();
  set_colour(key_rgb_ ^ 1);
  cairo_rectangle(cairo, view.left, view.top, pixels.width(), pixels.height());
  cairo_fill(cairo);
  const std::vector<ShapeRect>& keyed = pixels.pixels_of_colour(key_rgb_);
  if (keyed.empty()) return;
  set_colour(key_rgb_);
  for (const ShapeRect& r : keyed)
    cairo_rectangle(cairo, view.left + r.x, view.top + r.y, r.width, r.height);
  cairo_fill(cairo);
}

gboolean GtkWidgetHost::on_child_draw(GtkWidget*, cairo_t*, gpointer self) {
  static_cast<GtkWidgetHost*>(self)->schedule_shape_update();
  return FALSE;
}

void GtkWidgetHost::on_size_allocate(GtkWidget*, GdkRectangle*, gpointer self) {
  static_cast<GtkWidgetHost*>(self)->schedule_shape_update();
}

void GtkWidgetHost::set_background_colour(ColorRef colour) {
  require_window();
  background_ = GdkRGBA{(colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                        ((colour >> 16) & 0xFF) / 255.0, 1.0};
  gtk_widget_queue_draw(fixed_);
  schedule_shape_update();
}

void GtkWidgetHost::schedule_shape_update() {
  if (rendering_ || shape_source_ || !(colour_key_on_ || shaped_)) return;
  const gint64 wait_us =
      std::max<gint64>(0, last_shape_update_ + kShapeIntervalUs - g_get_monotonic_time());
  shape_source_ = g_timeout_add(static_cast<guint>(wait_us / 1000), on_shape_timeout, this);
}

gboolean GtkWidgetHost::on_shape_timeout(gpointer data) {
  auto* self = static_cast<GtkWidgetHost*>(data);
  self->shape_source_ = 0;
  EventLoop::guard([&] { self->update_shape(); });
  return G_SOURCE_REMOVE;
}

std::size_t GtkWidgetHost::update_shape() {
  last_shape_update_ = g_get_monotonic_time();
  if (!window_ || !gtk_widget_get_realized(GTK_WIDGET(window_))) return 0;
  if (!colour_key_on_) {
    if (shaped_) apply_shape(nullptr);
    return 0;
  }
  if (!gtk_widget_is_drawable(fixed_)) return 0;
  const int width = gtk_widget_get_allocated_width(fixed_);
  const int height = gtk_widget_get_allocated_height(fixed_);
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  {
    CairoPtr cairo(cairo_create(surface.get()));
    rendering_ = true;
    gtk_widget_draw(fixed_, cairo.get());
    rendering_ = false;
  }
  cairo_surface_flush(surface.get());
  const auto* pixels =
      reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get()));
  const int stride = cairo_image_surface_get_stride(surface.get()) / 4;
  std::vector<ShapeRect> rects = shape_without_key(pixels, width, height, stride, key_rgb_);
  apply_shape(&rects);
  return rects.size();
}

// A new shape is first composed on a window of its own that nobody sees, in
// as many requests as it takes; then it replaces the window's shapes in three
// requests under a server grab, so no other client ever sees a half-made
// shape, or the bounding and input shapes out of step. The order keeps every
// drawn pixel taking input at every moment: input grows to old and new, the
// drawn shape becomes the new one, then input follows it.
void GtkWidgetHost::apply_shape(const std::vector<ShapeRect>* rects) {
  GdkDisplay* gdk_display = gdk_display_get_default();
  Display* display = x_display();
  const Window xid = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(window_)));
  if (!rects) {
    gdk_x11_display_grab(gdk_display);
    XShapeCombineMask(display, xid, ShapeInput, 0, 0, None, ShapeSet);
    XShapeCombineMask(display, xid, ShapeBounding, 0, 0, None, ShapeSet);
    gdk_x11_display_ungrab(gdk_display);
    XFlush(display);
    shaped_ = false;
    return;
  }
  const Window composed = shape_scratch_window();
  std::vector<XRectangle> chunk;
  std::size_t done = 0;
  do {
    const std::size_t count = std::min(kMostRectsPerRequest, rects->size() - done);
    chunk.clear();
    for (std::size_t i = done; i < done + count; ++i) {
      const ShapeRect& r = (*rects)[i];
      chunk.push_back(XRectangle{static_cast<short>(r.x), static_cast<short>(r.y),
                                 static_cast<unsigned short>(r.width),
                                 static_cast<unsigned short>(r.height)});
    }
    XShapeCombineRectangles(display, composed, ShapeBounding, 0, 0, chunk.data(),
                            static_cast<int>(chunk.size()), done == 0 ? ShapeSet : ShapeUnion,
                            YXBanded);
    done += count;
  } while (done < rects->size());
  gdk_x11_display_grab(gdk_display);
  XShapeCombineShape(display, xid, ShapeInput, 0, 0, composed, ShapeBounding, ShapeUnion);
  XShapeCombineShape(display, xid, ShapeBounding, 0, 0, composed, ShapeBounding, ShapeSet);
  XShapeCombineShape(display, xid, ShapeInput, 0, 0, composed, ShapeBounding, ShapeSet);
  gdk_x11_display_ungrab(gdk_display);
  XFlush(display);
  shaped_ = true;
}

unsigned long GtkWidgetHost::shape_scratch_window() {
  if (!shape_scratch_) {
    // Never mapped: it holds a shape and nothing else. The server keeps a
    // shape whole, whatever the window's own size.
    Display* display = x_display();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    shape_scratch_ =
        XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  }
  return shape_scratch_;
}

// ---- the user32 calls ----

WindowHandle GtkWidgetHost::window_handle() {
  require_window();
  gtk_widget_realize(GTK_WIDGET(window_));
  return static_cast<WindowHandle>(GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(window_))));
}

bool GtkWidgetHost::is_our_window(WindowHandle window) {
  return window_ && gtk_widget_get_realized(GTK_WIDGET(window_)) && window == window_handle();
}

std::int32_t GtkWidgetHost::GetWindowLongA(WindowHandle window, int index) {
  if (!is_our_window(window) || index != GWL_EXSTYLE) return 0;
  return ex_style_;
}

std::int32_t GtkWidgetHost::SetWindowLongA(WindowHandle window, int index, std::int32_t value) {
  if (!is_our_window(window) || index != GWL_EXSTYLE) return 0;
  const std::int32_t previous = std::exchange(ex_style_, value);
  if (!(value & WS_EX_LAYERED) && colour_key_on_) {
    // Leaving the layered style drops its attributes, as on Windows.
    colour_key_on_ = false;
    gtk_widget_set_opacity(GTK_WIDGET(window_), 1.0);
    schedule_shape_update();
  }
  return previous;
}

bool GtkWidgetHost::SetLayeredWindowAttributes(WindowHandle window, ColorRef key,
                                               std::uint8_t alpha, std::uint32_t flags) {
  if (!is_our_window(window) || !(ex_style_ & WS_EX_LAYERED)) return false;
  constexpr std::uint32_t kLwaAlpha = 2;
  gtk_widget_set_opacity(GTK_WIDGET(window_), (flags & kLwaAlpha) ? alpha / 255.0 : 1.0);
  colour_key_on_ = (flags & LWA_COLORKEY) != 0;
  key_rgb_ = (key & 0xFF) << 16 | (key & 0xFF00) | (key >> 16 & 0xFF);
  schedule_shape_update();
  return true;
}

bool GtkWidgetHost::SetCursorPos(int x, int y) {
  Display* display = x_display();
  const bool sent = XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);  // the pointer stands there when we return
  return sent;
}

void GtkWidgetHost::mouse_event(std::uint32_t flags, std::uint32_t, std::uint32_t, std::uint32_t,
                                std::uintptr_t) {
  Display* display = x_display();
  constexpr std::uint32_t kLeftDown = 2;
  if (flags & kLeftDown) XTestFakeButtonEvent(display, 1, True, CurrentTime);
  if (flags & MOUSEEVENTF_LEFTUP) XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

// ---- text fields ----

void GtkWidgetHost::on_entry_changed(GtkEditable* editable, gpointer data) {
  auto* field = static_cast<TextField*>(data);
  if (field->setting) return;
  field->text =
      gtk_entry_get_text(GTK_ENTRY(editable));  // the user typed: the field holds what shows
}

void GtkWidgetHost::set_text(ViewId id, TextView text) {
  auto found = text_fields_.find(id);
  if (found == text_fields_.end()) throw Error("writing a text field", "there is no such field");
  TextField& field = *found->second;
  field.text = Text(text);
  field.setting = true;
  gtk_entry_set_text(GTK_ENTRY(field.entry), shown_part(text).c_str());
  field.setting = false;
}

Text GtkWidgetHost::text(ViewId id) {
  auto found = text_fields_.find(id);
  if (found == text_fields_.end()) throw Error("reading a text field", "there is no such field");
  return found->second->text;
}

// ---- pictures ----

bool GtkWidgetHost::FileIdentity::operator==(const FileIdentity& other) const {
  auto same = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return path == other.path && device == other.device && inode == other.inode &&
         size == other.size && same(modified, other.modified) && same(changed, other.changed);
}

std::unique_ptr<Picture> GtkWidgetHost::load_picture(TextView path_view) {
  const std::string path(path_view);
  const std::string action = "loading picture " + path;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw system_error(action, errno);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  struct stat status {};
  if (fstat(fileno(file), &status) != 0) throw system_error(action, errno);
  FileIdentity identity{path,           status.st_dev,  status.st_ino,
                        status.st_size, status.st_mtim, status.st_ctim};
  if (recent_picture_ && recent_picture_->file == identity) {
    if (auto pixels = recent_picture_->pixels.lock())
      return std::make_unique<PixbufPicture>(pixels);
  }
  std::vector<std::byte> bytes;
  std::byte buffer[1 << 16];
  while (std::size_t read = std::fread(buffer, 1, sizeof buffer, file)) {
    bytes.insert(bytes.end(), buffer, buffer + read);
    if (bytes.size() > kMostPictureFileBytes) throw Error(action, "the file is larger than 64 MiB");
  }
  if (std::ferror(file)) throw system_error(action, errno);
  auto picture = decode_jpeg(bytes, path);
  recent_picture_ = RecentPicture{std::move(identity), picture->pixels()};
  return picture;
}

std::unique_ptr<Picture> GtkWidgetHost::decode_picture(std::span<const std::byte> jpeg,
                                                       TextView name) {
  return decode_jpeg(jpeg, std::string(name));
}

void GtkWidgetHost::set_picture(ViewId id, std::unique_ptr<Picture> picture) {
  auto found = pictures_.find(id);
  if (found == pictures_.end()) throw Error("showing a picture", "there is no such picture view");
  auto shown = own_picture<PixbufPicture>(std::move(picture));
  auto& current = found->second.picture;
  const bool unchanged = current && shown && current->pixels() == shown->pixels();
  current = std::move(shown);
  if (unchanged) return;  // the same file again: nothing on screen changes
  gtk_widget_queue_draw(fixed_);
  schedule_shape_update();
}

Text GtkWidgetHost::program_directory() {
  GCharPtr executable(g_file_read_link("/proc/self/exe", nullptr));
  if (!executable) throw system_error("finding the program's directory", errno);
  GCharPtr directory(g_path_get_dirname(executable.get()));
  Text result(directory.get());
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

}  // namespace velumo::gtk

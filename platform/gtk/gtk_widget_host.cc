#include "platform/gtk/gtk_widget_host.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "platform/error.h"
#include "platform/rules/event_boundary.h"
#include "platform/rules/translate.h"
#include "platform/gtk/display_choice.h"
#include "platform/gtk/wayland_shape.h"
#include "platform/gtk/window_frame.h"
#include "platform/gtk/x_shape.h"

namespace velumo::gtk {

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
  if (views_source_) g_source_remove(views_source_);
  client_.reset();  // paints nothing from now on, nor settles pictures
  shape_.reset();
  timers_.stop_all();
  connections_.clear();
  for (auto& [id, field] : text_fields_) field->detach();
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
  window_ = GTK_WINDOW(new_window());
  const std::string title(caption);
  gtk_window_set_title(window_, title.c_str());
  gtk_window_set_resizable(window_, TRUE);
  // The window draws its own title bar on every desktop: a window manager
  // then adds no frame, whose window would take the clicks meant for what
  // lies beneath the colour key's holes.
  GtkWidget* title_bar = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(title_bar), title.c_str());
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(title_bar), TRUE);
  gtk_window_set_titlebar(window_, title_bar);
  gtk_widget_show(title_bar);
  // Wayland lets no program place its window: there the compositor does.
  const bool wayland = on_wayland();
  if (!wayland) {
    // No window manager's frame: the position is the window's own corner.
    gtk_window_set_gravity(window_, GDK_GRAVITY_STATIC);
    place_ = {client.left, client.top};
  }
  gtk_window_set_default_size(window_, client.width, client.height);

  client_ = std::make_unique<ClientArea>();
  GtkWidget* area = client_->widget();
  gtk_container_add(GTK_CONTAINER(window_), area);
  set_opaque_client(GTK_WIDGET(window_), area);  // the client area paints every pixel
  gtk_widget_show(area);
  connections_.emplace_back(window_, "delete-event", G_CALLBACK(on_delete), this);
  connections_.emplace_back(window_, "size-allocate", G_CALLBACK(on_size_allocate), this);
  std::unique_ptr<ShapeApplier> applier;
  if (wayland) {
    applier = std::make_unique<WaylandShape>(window_, area);
  } else {
    applier = std::make_unique<XShape>(window_, area);
  }
  shape_ = std::make_unique<ColourKeyShape>(window_, area, std::move(applier));
  client_->set_shape(shape_.get());
}

ViewId GtkWidgetHost::add_picture_view(int left, int top, std::unique_ptr<Picture> picture) {
  require_window();
  ViewId id = view_ids_.next();
  client_->add_picture(id, left, top, std::move(picture));
  return id;
}

ViewId GtkWidgetHost::add_text_field(PixelRect rect, bool shown, TextView text) {
  require_window();
  auto field = std::make_unique<GtkTextField>();
  client_->put(field->widget(), rect, shown);
  ViewId id = view_ids_.next();
  text_fields_.add(id, std::move(field));
  set_text(id, text);
  return id;
}

WebView& GtkWidgetHost::add_web_view(PixelRect rect, bool shown) {
  require_window();
  GtkWebView* related = web_views_.empty() ? nullptr : web_views_.front().get();
  // The engine's widget is placed when the view is made: at once when asked
  // for, else once the window has shown itself (see run()).
  auto place = [this, rect, shown](GtkWidget* widget) { client_->put_page(widget, rect, shown); };
  web_views_.push_back(std::make_unique<GtkWebView>(loop_, engine_, related, shown, place));
  return *web_views_.back();
}

TimerId GtkWidgetHost::add_timer(std::chrono::milliseconds interval,
                                 std::function<void()> on_tick) {
  return timers_.add(interval, std::move(on_tick));
}

void GtkWidgetHost::stop_timer(TimerId id) { timers_.stop(id); }

int GtkWidgetHost::run(std::function<void()> load) {
  require_window();
  gtk_widget_realize(GTK_WIDGET(window_));
  // The window shows itself first, with its title bar and pictures; the
  // engine, whose start takes longer than all of that, starts for its
  // views right after the window's first frame.
  for (auto& view : web_views_) view->hold();
  run_guarded(load);
  show();
  if (!engine_.started() && !web_views_.empty()) {
    views_source_ = g_timeout_add(kLongestFirstFrameMs, on_start_views, this);
    client_->on_next_paint([this] {
      // Once this frame is done: idles of this priority wait for the redraw.
      g_source_remove(views_source_);
      views_source_ = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, on_start_views, this, nullptr);
    });
  }
  const int status = loop_.run();
  gtk_widget_hide(GTK_WIDGET(window_));
  return status;
}

gboolean GtkWidgetHost::on_start_views(gpointer self) {
  auto* host = static_cast<GtkWidgetHost*>(self);
  host->views_source_ = 0;
  host->client_->on_next_paint(nullptr);
  if (host->loop_.closing()) return G_SOURCE_REMOVE;
  // What the first frame drew reaches the display before the engine starts.
  gdk_display_flush(gdk_display_get_default());
  run_guarded([&] {
    for (auto& view : host->web_views_) view->start();
  });
  // The window makes room for them now: nothing may draw it offscreen (the
  // colour key's shape) while its layout is out of date.
  gtk_container_check_resize(GTK_CONTAINER(host->window_));
  return G_SOURCE_REMOVE;
}

void GtkWidgetHost::show() {
  require_window();
  if (place_ && !gtk_widget_get_mapped(GTK_WIDGET(window_))) place_window();
  gtk_widget_show_all(GTK_WIDGET(window_));
}

// The window's corner lies above and left of the client area, by its title
// bar and border: the window is laid out once before it is shown, to learn
// by how much, and asked to stand where its client area then stands where
// the program wants it.
void GtkWidgetHost::place_window() {
  GtkWidget* window = GTK_WIDGET(window_);
  gtk_widget_realize(window);  // places within it are counted from its surface
  GtkRequisition natural{};
  gtk_widget_get_preferred_size(window, nullptr, &natural);
  GtkAllocation allocation{0, 0, natural.width, natural.height};
  gtk_widget_size_allocate(window, &allocation);
  const cairo_rectangle_int_t client = client_place(window, client_->widget());
  gtk_window_move(window_, place_->first - client.x, place_->second - client.y);
}

gboolean GtkWidgetHost::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  // The window stays alive until run() returns: a handler that is waiting
  // now unwinds first, and nothing it touches is gone.
  static_cast<GtkWidgetHost*>(self)->close();
  return TRUE;
}

void GtkWidgetHost::process_pending_events() { loop_.process_pending_events(); }

// ---- the client area's backdrop and the colour key ----

void GtkWidgetHost::on_size_allocate(GtkWidget*, GdkRectangle*, gpointer self) {
  auto* host = static_cast<GtkWidgetHost*>(self);
  if (host->shape_) host->shape_->schedule();
}

void GtkWidgetHost::set_background_colour(ColorRef colour) {
  require_window();
  client_->set_background(colour);
}

void GtkWidgetHost::set_colour_key(std::optional<ColorRef> key) {
  require_window();
  if (!key) return shape_->set_key(std::nullopt);
  shape_->set_key((*key & 0xFF) << 16 | (*key & 0xFF00) | (*key >> 16 & 0xFF));
}

int GtkWidgetHost::scale() { return gdk_window_get_scale_factor(gdk_get_default_root_window()); }

std::size_t GtkWidgetHost::update_shape() { return shape_ ? shape_->update() : 0; }

WindowHandle GtkWidgetHost::window_handle() {
  require_window();
  gtk_widget_realize(GTK_WIDGET(window_));
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(window_));
  // A Wayland surface has no id another program could use: the handle only
  // tells this window from others.
  if (!GDK_IS_X11_WINDOW(window)) return reinterpret_cast<WindowHandle>(window);
  return static_cast<WindowHandle>(GDK_WINDOW_XID(window));
}

// ---- text fields ----

void GtkWidgetHost::set_text(ViewId id, TextView text) {
  text_fields_.at(id, "writing a text field")->set(text);
}

Text GtkWidgetHost::text(ViewId id) { return text_fields_.at(id, "reading a text field")->text(); }

// ---- pictures ----

std::unique_ptr<Picture> GtkWidgetHost::load_picture(TextView path) {
  return picture_files_.load(std::string(path));
}

std::unique_ptr<Picture> GtkWidgetHost::decode_picture(std::span<const std::byte> jpeg,
                                                       TextView name) {
  return decode_jpeg(jpeg, std::string(name));
}

void GtkWidgetHost::set_picture(ViewId id, std::unique_ptr<Picture> picture) {
  // Without a window there are no picture views either.
  if (!client_) throw Error("showing a picture", "there is no such picture view");
  client_->set_picture(id, std::move(picture));
}

Text GtkWidgetHost::program_directory() {
  GCharPtr executable(g_file_read_link("/proc/self/exe", nullptr));
  if (!executable) throw system_error(tr("finding the program's directory"), errno);
  GCharPtr directory(g_path_get_dirname(executable.get()));
  Text result(directory.get());
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

}  // namespace velumo::gtk

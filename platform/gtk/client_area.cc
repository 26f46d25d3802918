#include "platform/gtk/client_area.h"

#include <utility>

#include "platform/error.h"
#include "platform/rules/event_boundary.h"
#include "platform/rules/translate.h"
#include "platform/gtk/window_frame.h"

namespace velumo::gtk {

ClientArea::ClientArea() : fixed_(new_client_area(on_paint, this)) {}

ClientArea::~ClientArea() {
  if (settle_source_) g_source_remove(settle_source_);
  stop_painting(fixed_);
}

void ClientArea::put(GtkWidget* child, const PixelRect& rect, bool shown) {
  gtk_widget_set_size_request(child, rect.width, rect.height);
  gtk_fixed_put(GTK_FIXED(fixed_), child, rect.left, rect.top);
  gtk_widget_set_no_show_all(child, !shown);
}

void ClientArea::put_page(GtkWidget* page, const PixelRect& rect, bool shown) {
  put(page, rect, shown);
  if (!shown) return;
  shown_pages_.push_back(page);
  gtk_widget_show(page);
}

// ---- painting ----

void ClientArea::on_paint(GtkWidget* widget, cairo_t* cairo, void* self) {
  run_guarded([&] { static_cast<ClientArea*>(self)->paint(widget, cairo); });
}

void ClientArea::paint(GtkWidget* widget, cairo_t* cairo) {
  if (next_paint_ && !shape_->rendering()) std::exchange(next_paint_, nullptr)();
  // What is drawn: the extents of the clip, in whole units. A moving page
  // redraws its whole view on every frame, so they cover no more of it
  // than the clip's rectangles would, and cost less to learn.
  GdkRectangle drawn{};
  if (!gdk_cairo_get_clip_rectangle(cairo, &drawn)) return;  // nothing is drawn
  // The views are drawn next, within the same clip: the key is found again
  // where they will have drawn. (Watching their own draws instead would
  // cost a second signal emission with handlers for every frame of a page.)
  shape_->views_drew(drawn, shown_pages_);
  // Every pixel of the client area is painted opaque, with the background
  // colour or an opaque picture: the window draws nothing of its own beneath
  // (new_window()), nor does the colour key's offscreen drawing clear first.
  // A page that keeps moving redraws only its own part, which mostly lies
  // on the backdrop: the background is painted where it can show.
  if (shape_->rendering() || !covered_by_a_picture(widget, drawn)) {
    gdk_cairo_set_source_rgba(cairo, &background_);
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cairo);
    cairo_set_operator(cairo, CAIRO_OPERATOR_OVER);
  }
  bool dropped = false;
  for (const auto& [id, view] : pictures_) {
    if (!view.picture) continue;
    DecodedPixels& pixels = *view.picture->pixels();
    if (shape_->rendering()) {
      paint_picture_key(cairo, pixels, view.left, view.top, *shape_->key());
      continue;
    }
    cairo_surface_t* picture = pixels.surface(gtk_widget_get_window(widget));
    if (!picture) {
      dropped = true;  // the background shows where it would be
      continue;
    }
    // The picture's pixels are the layout's units: at a desktop scale each
    // becomes scale x scale device pixels of its colour, sharp as at scale 1.
    cairo_set_source_surface(cairo, picture, view.left, view.top);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
    cairo_paint(cairo);
  }
  if (dropped && !std::exchange(said_out_of_memory_, true))
    throw Error(tr("showing a picture"), tr("there is not enough memory for it"));
}

bool ClientArea::covered_by_a_picture(GtkWidget* widget, const GdkRectangle& drawn) {
  for (const auto& [id, view] : pictures_) {
    if (!view.picture) continue;
    DecodedPixels& pixels = *view.picture->pixels();
    const bool inside = drawn.x >= view.left && drawn.y >= view.top &&
                        drawn.x + drawn.width <= view.left + pixels.width() &&
                        drawn.y + drawn.height <= view.top + pixels.height();
    if (!inside) continue;
    // Only a picture that will be drawn, and has no see-through pixels.
    cairo_surface_t* picture = pixels.surface(gtk_widget_get_window(widget));
    if (picture && cairo_surface_get_content(picture) == CAIRO_CONTENT_COLOR) return true;
  }
  return false;
}

void ClientArea::set_background(ColorRef colour) {
  background_ = GdkRGBA{(colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                        ((colour >> 16) & 0xFF) / 255.0, 1.0};
  gtk_widget_queue_draw(fixed_);
  schedule_shape_update();
}

void ClientArea::schedule_shape_update() {
  if (shape_) shape_->schedule();
}

// ---- pictures ----

void ClientArea::add_picture(ViewId id, int left, int top, std::unique_ptr<Picture> picture) {
  pictures_.add(id, PictureView{left, top, nullptr, {}});
  set_picture(id, std::move(picture));
}

void ClientArea::set_picture(ViewId id, std::unique_ptr<Picture> picture) {
  auto& current = pictures_.at(id, "showing a picture").picture;
  auto shown = own_picture<PixbufPicture>(std::move(picture));
  if (current) replaced_.push_back(std::move(current));
  current = std::move(shown);
  // Once the program's code gives the loop back, before the window draws.
  if (!settle_source_)
    settle_source_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, on_settle_pictures, this, nullptr);
}

gboolean ClientArea::on_settle_pictures(gpointer self) {
  run_guarded([&] { static_cast<ClientArea*>(self)->settle_pictures(); });
  return G_SOURCE_REMOVE;
}

void ClientArea::settle_pictures() {
  settle_source_ = 0;
  bool changed = false;
  for (auto& [id, view] : pictures_) {
    std::shared_ptr<DecodedPixels> pixels = view.picture ? view.picture->pixels() : nullptr;
    if (view.settled.lock() == pixels) continue;  // held until replaced_ is cleared below
    view.settled = pixels;
    changed = true;
  }
  replaced_.clear();
  if (!changed) return;  // the same files again: nothing on screen changes
  said_out_of_memory_ = false;
  gtk_widget_queue_draw(fixed_);
  schedule_shape_update();
}

}  // namespace velumo::gtk

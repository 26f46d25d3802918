#include "platform/gtk/colour_key_shape.h"

#include <utility>

#include "platform/gtk/window_frame.h"

namespace velumo::gtk {

ColourKeyShape::ColourKeyShape(GtkWindow* window, GtkWidget* client,
                               std::unique_ptr<ShapeApplier> applier)
    : window_(window),
      client_(client),
      search_(client),
      schedule_(client, [this] { refresh(); }),
      applier_(std::move(applier)) {}

void ColourKeyShape::set_key(std::optional<std::uint32_t> rgb) {
  key_ = rgb;
  schedule();
}

void ColourKeyShape::schedule() {
  schedule_.all_changed();
  if ((key_ || sent_) && !search_.rendering()) schedule_.start();
}

void ColourKeyShape::views_drew(const GdkRectangle& drawn, std::span<GtkWidget* const> views) {
  if (search_.rendering() || !key_) return;  // the draws of our own offscreen drawing
  schedule_.views_drew(drawn, views);
}

std::size_t ColourKeyShape::update() {
  schedule_.whole_due_again();
  return refresh();
}

std::size_t ColourKeyShape::refresh() {
  schedule_.begin();
  if (!gtk_widget_get_realized(GTK_WIDGET(window_))) return 0;
  if (!key_) {
    schedule_.clear_damage();
    search_.forget();
    set_shape(nullptr);
    return 0;
  }
  if (!gtk_widget_is_drawable(client_)) return 0;
  // Found in device pixels, as the X shapes count them: at a desktop scale
  // the pages are drawn finer than the layout's units.
  const int scale = gtk_widget_get_scale_factor(client_);
  const int width = gtk_widget_get_allocated_width(client_) * scale;
  const int height = gtk_widget_get_allocated_height(client_) * scale;
  const bool whole = schedule_.whole_due() || !search_.fits(width, height, scale);
  if (whole) search_.restart(width, height, scale);
  bool changed = false;
  try {
    for (const ShapeRect& area : schedule_.take(whole, width, height))
      changed |= search_.search(clip_to(area, width, height), *key_);
  } catch (...) {
    schedule_.whole_due_again();  // the parts not found are no longer known
    throw;
  }
  schedule_.searched(whole || changed);
  // Parts found again as they were: the window has this shape already.
  if (!whole && !changed && sent_ && sent_on_ == gtk_widget_get_window(GTK_WIDGET(window_)) &&
      sent_frame_ == frame())
    return sent_->size();
  std::vector<ShapeRect> rects = search_.rects();
  set_shape(&rects);
  return sent_->size();
}

ColourKeyShape::Frame ColourKeyShape::frame() const {
  GtkWidget* window = GTK_WIDGET(window_);
  const cairo_rectangle_int_t client = client_place(window, client_);
  return {gtk_widget_get_allocated_width(window), gtk_widget_get_allocated_height(window), client.x,
          client.y};
}

void ColourKeyShape::set_shape(std::vector<ShapeRect>* rects) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!rects) {
    if (sent_) applier_->apply(nullptr);
    sent_.reset();
    return;
  }
  const Frame now = frame();
  if (sent_ && sent_on_ == window && sent_frame_ == now && *sent_ == *rects) return;
  applier_->apply(rects);
  sent_ = std::move(*rects);
  sent_on_ = window;
  sent_frame_ = now;
}

}  // namespace velumo::gtk

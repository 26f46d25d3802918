/*
 * Gathers damaged rectangles and runs the search callback from a one-shot GLib timeout. Drawing
 * adds damage and arms the timer; the callback's side calls begin(), take() and searched(), whose
 * result sets the next wait. Marking the whole area due arms nothing, so start() must follow.
 */
#include "platform/gtk/search_schedule.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/rules/event_boundary.h"

namespace velumo::gtk {

SearchSchedule::SearchSchedule(GtkWidget* client, std::function<void()> search)
    : client_(client), search_(std::move(search)) {}

SearchSchedule::~SearchSchedule() {
  // The pending timeout holds a bare pointer to this object.
  if (source_) g_source_remove(source_);
}

void SearchSchedule::all_changed() {
  whole_ = true;
  pace_.hurry();
}

void SearchSchedule::start() {
  if (source_) return;
  const gint64 pace_us = std::chrono::microseconds(pace_.wait()).count();
  // With the last search begun at 5000 ms, a pace of 100 ms and now 5030 ms, this waits 70 ms; an
  // overdue search gets 0.
  const gint64 wait_us = std::max<gint64>(0, last_begun_ + pace_us - g_get_monotonic_time());
  source_ = g_timeout_add(static_cast<guint>(wait_us / 1000), on_timeout, this);
}

gboolean SearchSchedule::on_timeout(gpointer data) {
  auto* self = static_cast<SearchSchedule*>(data);
  // Cleared before the search runs, so that start() called from within it can arm a new timeout.
  self->source_ = 0;
  run_guarded([&] { self->search_(); });
  return G_SOURCE_REMOVE;
}

void SearchSchedule::views_drew(const GdkRectangle& drawn, std::span<GtkWidget* const> views) {
  const int scale = gtk_widget_get_scale_factor(client_);
  GtkAllocation client{};
  gtk_widget_get_allocation(client_, &client);
  // A client area without a window of its own counts its children's places
  // from the same corner as its own.
  const bool same_corner = !gtk_widget_get_has_window(client_);
  for (GtkWidget* view : views) {
    if (!gtk_widget_is_drawable(view)) continue;
    GtkAllocation place{};
    gtk_widget_get_allocation(view, &place);
    if (same_corner && gtk_widget_get_parent(view) == client_) {
      place.x -= client.x;
      place.y -= client.y;
    } else if (!gtk_widget_translate_coordinates(view, client_, 0, 0, &place.x, &place.y)) {
      continue;
    }
    // Its part on the view, as device pixels of the client area.
    const ShapeRect part =
        clip_to({drawn.x - place.x, drawn.y - place.y, drawn.width, drawn.height}, place.width,
                place.height);
    // At scale 2, a view at x 100 with drawn x 150 and width 40 gives x 300, width 80.
    if (part.width > 0)
      add_damage(damage_, {(place.x + part.x) * scale, (place.y + part.y) * scale,
                           part.width * scale, part.height * scale});
  }
  if (!damage_.empty()) start();
}

void SearchSchedule::begin() {
  const gint64 now = g_get_monotonic_time();
  // Measured before last_begun_ is overwritten; searched() passes it to the pace later.
  since_last_ = std::chrono::milliseconds((now - last_begun_) / 1000);
  last_begun_ = now;
}

std::vector<ShapeRect> SearchSchedule::take(bool whole, int width, int height) {
  if (whole) damage_.assign(1, ShapeRect{0, 0, width, height});
  // Cleared whatever `whole` says, so passing false while whole_due() holds drops that request.
  whole_ = false;
  return std::exchange(damage_, {});
}

}  // namespace velumo::gtk

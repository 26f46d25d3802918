// When the colour key's shape is searched again, and which parts of the
// client area: all of it after something besides the pages changed (its
// size, background, pictures), else the parts the pages drew since the last
// search. Searches come at most every 100 ms, and less often while a page
// keeps moving and the shape stays as it was (ShapePace).
//
// It handles: pages drawn many times between two searches (their parts
// merged), parts counted in device pixels at any desktop scale, pages that
// are hidden or not mapped (they count for nothing).
// It does not handle: the search itself (key_search.h), nor whether there is
// a key to search for (colour_key_shape.h).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <span>
#include <vector>

#include "platform/rules/colour_key_bands.h"

namespace velumo::gtk {

class SearchSchedule {
 public:
  /// `client` is the client area whose pages draw; it must outlive this.
  /// `search` runs from the main loop when a search is due.
  SearchSchedule(GtkWidget* client, std::function<void()> search);
  ~SearchSchedule();
  SearchSchedule(const SearchSchedule&) = delete;
  SearchSchedule& operator=(const SearchSchedule&) = delete;

  /// Something besides the pages changed: the whole client area is due, and
  /// the searches come quickly again.
  void all_changed();
  /// The whole client area is due, at the pace in force: a search that
  /// finds it all now, or one that did not search all that take() gave.
  void whole_due_again() { whole_ = true; }
  /// The client area draws `drawn` (its own units: the extents of its
  /// clip), and `views` (children of it) draw next within the same clip:
  /// their parts in it are due, and a search comes soon.
  void views_drew(const GdkRectangle& drawn, std::span<GtkWidget* const> views);
  /// Has `search` run soon: at once, or at the pace after the last search
  /// began; nothing more when it is to run already.
  void start();

  /// A search begins now: the pace counts from here.
  void begin();
  /// Whether the whole client area is due.
  bool whole_due() const { return whole_; }
  /// Takes what is due in a client area of `width` x `height` device pixels:
  /// all of it when `whole`, else the parts drawn since the last search.
  /// Nothing is due afterwards.
  std::vector<ShapeRect> take(bool whole, int width, int height);
  /// The search that began last found the shape changed, or as it was.
  void searched(bool changed) { pace_.searched(changed, since_last_); }
  /// The parts drawn are due no more: there is no key to search for.
  void clear_damage() { damage_.clear(); }

 private:
  static gboolean on_timeout(gpointer self);

  GtkWidget* client_;
  std::function<void()> search_;
  guint source_ = 0;
  gint64 last_begun_ = 0;
  ShapePace::Duration since_last_{};  // from the search before to the last one
  ShapePace pace_;
  bool whole_ = true;              // all of the client area is due
  std::vector<ShapeRect> damage_;  // device pixels drawn since the last search
};

}  // namespace velumo::gtk

// A text field on GTK: a GtkEntry that holds a whole text and shows its
// start (up to 4 KiB, cut at a character boundary).
//
// It handles: texts of any length, what the user types (the field then
// holds what shows), text set by the program (not taken for typing).
// It does not handle: placing the entry (the client area does), or telling
// anyone that the text changed.
#pragma once

#include <gtk/gtk.h>

#include "platform/glib/glib_ptr.h"
#include "platform/text.h"

namespace velumo::gtk {

class GtkTextField {
 public:
  /// A new entry, empty, for the caller to place.
  GtkTextField();
  GtkTextField(const GtkTextField&) = delete;
  GtkTextField& operator=(const GtkTextField&) = delete;

  /// The entry; its parent holds it once it is placed.
  GtkWidget* widget() const { return entry_; }
  /// Makes `text` the field's text; the entry shows its start.
  void set(TextView text);
  /// The field's text: the last one set, or what the user typed since.
  const Text& text() const { return text_; }
  /// Stops taking what the user types: the entry is going.
  void detach() { changed_.disconnect(); }

 private:
  static void on_changed(GtkEditable* editable, gpointer self);

  GtkWidget* entry_;
  Text text_;  // whole, beyond what the entry can hold
  bool setting_ = false;
  glib::SignalConnection changed_;
};

}  // namespace velumo::gtk

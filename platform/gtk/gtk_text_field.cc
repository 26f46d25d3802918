#include "platform/gtk/gtk_text_field.h"

#include <cstddef>
#include <string>

#include "platform/rules/event_boundary.h"

namespace velumo::gtk {
namespace {

// The entry shows the start of the text only; the field keeps it whole.
constexpr std::size_t kMostShownTextBytes = 4096;

// The start of `text`, cut at a character boundary.
std::string shown_part(TextView text) {
  if (text.size() <= kMostShownTextBytes) return std::string(text);
  std::size_t end = kMostShownTextBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

}  // namespace

GtkTextField::GtkTextField() : entry_(gtk_entry_new()) {
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 1);
  changed_ = glib::SignalConnection(entry_, "changed", G_CALLBACK(on_changed), this);
}

void GtkTextField::on_changed(GtkEditable* editable, gpointer data) {
  auto* field = static_cast<GtkTextField*>(data);
  if (field->setting_) return;
  // The user typed: the field holds what shows.
  run_guarded([&] { field->text_ = gtk_entry_get_text(GTK_ENTRY(editable)); });
}

void GtkTextField::set(TextView text) {
  text_ = Text(text);
  setting_ = true;
  gtk_entry_set_text(GTK_ENTRY(entry_), shown_part(text).c_str());
  setting_ = false;
}

}  // namespace velumo::gtk

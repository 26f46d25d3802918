// The baseline that whole-process benchmarks compare Velumo with: a bare GTK 3
// window of the same size holding two default WebKitWebViews that load the
// same two pages. As a bare window built for the same job would, it keeps the
// radio's view hidden and lets it play by itself, so it plays the same radio
// as Velumo.
//   velumo_baseline WEATHER-URL RADIO-URL
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  gtk_init(nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Baseline");
  gtk_window_set_gravity(GTK_WINDOW(window), GDK_GRAVITY_STATIC);
  gtk_window_move(GTK_WINDOW(window), 98, 97);
  gtk_window_set_default_size(GTK_WINDOW(window), 832, 691);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);
  // With the engine's default cache model the live stream's response never
  // reaches the radio page (it is held until the program ends) and the radio
  // stays silent; the document-viewer model, whose memory cache is off and
  // which Velumo uses too, lets it play.
  webkit_web_context_set_cache_model(webkit_web_context_get_default(),
                                     WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  GtkWidget* weather = webkit_web_view_new();
  WebKitWebsitePolicies* autoplay =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  GtkWidget* radio =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "website-policies", autoplay, nullptr));
  g_object_unref(autoplay);
  gtk_widget_set_no_show_all(radio, TRUE);
  gtk_widget_set_size_request(weather, 161, 129);
  gtk_widget_set_size_request(radio, 305, 153);
  gtk_fixed_put(GTK_FIXED(fixed), weather, 176, 160);
  gtk_fixed_put(GTK_FIXED(fixed), radio, 264, 272);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(weather), argv[1]);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(radio), argv[2]);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_unix_signal_add(
      SIGTERM,
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

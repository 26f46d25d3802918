// Velumo on Linux: the widget window on GTK, WebKitGTK and X11.
#include <gio/gio.h>
#include <glib.h>
#include <malloc.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "assets/assets.h"
#include "generated/build_config.h"
#include "platform/gtk/accessibility_bus.h"
#include "platform/gtk/display_choice.h"
#include "platform/gtk/gettext_lookup.h"
#include "platform/gtk/gio_resolver.h"
#include "platform/gtk/gtk_user32.h"
#include "platform/gtk/gtk_widget_host.h"
#include "platform/gtk/instance_lock.h"
#include "platform/gtk/soup_http.h"
#include "platform/gtk/session_bus.h"
#include "platform/gtk/tile_painting.h"
#include "platform/gtk/xdg_session.h"
#include "radio/station_service.h"
#include "settings/start_plan.h"
#include "platform/rules/report.h"
#include "platform/rules/translate.h"
#include "weather/weather_service.h"
#include "widget/form1.h"

int main(int argc, char** argv) {
  // Pictures are large buffers that come and go; with a fixed threshold they
  // are always mapped on their own and go back to the system once let go,
  // instead of growing the heap for good.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  velumo::gtk::use_the_users_language(VELUMO_LOCALE_FROM_PROGRAM);
  velumo::set_translator(&velumo::gtk::translated);
  velumo::gtk::XdgSession session;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const velumo::Start start = velumo::plan_start(
      arguments, session,
      {velumo::Text(velumo::kWeatherHost), velumo::Text(velumo::kRadioHost),
       velumo::Text(velumo::kStation)},
      velumo::kVersion);
  std::fputs(start.out.c_str(), stdout);
  std::fputs(start.err.c_str(), stderr);
  if (!start.run) return start.status;
  g_set_prgname("velumo");
  g_set_application_name("Velumo");
  // The engine puts the radio into the desktop's media controls (MPRIS) as
  // the application's name (Identity) under a bus name made of the default
  // application's id; without one, of a hash of the executable's path. The
  // application is never registered: it claims no name on the bus.
  const velumo::glib::GObjectPtr<GApplication> application(
      velumo::glib::adopt(g_application_new(VELUMO_APP_ID, G_APPLICATION_NON_UNIQUE)));
  g_application_set_default(application.get());
  velumo::gtk::paint_on_the_cpu_without_a_gpu();
  // The buses are looked at once there is a display, and before GTK and
  // the engine start, which read what the checks set.
  if (!velumo::gtk::display_answers()) return 1;
  // A session bus of Velumo's own, if it needs one, ends as main returns.
  const velumo::gtk::PagesSessionBus session_bus;
  velumo::gtk::leave_out_an_unreachable_accessibility_bus(session_bus.there());
  if (!velumo::gtk::open_display()) return 1;
  const velumo::gtk::InstanceLock instance;
  if (!instance.held()) return velumo::gtk::hand_over(instance, velumo::second_start(), std::chrono::seconds(5));
  try {
    velumo::gtk::GtkWidgetHost host;
    velumo::gtk::SoupHttp http("Velumo/" + velumo::Text(velumo::kVersion));
    velumo::gtk::GioResolver resolver;
    const auto user32 = velumo::gtk::make_user32(host);
    std::optional<velumo::weather::WeatherService> weather;  // Velumo's own weather page
    if (start.pages.weather == velumo::kOwnWeatherPage) weather.emplace(host, http, session, start.weather);
    velumo::Form1 form(host, *user32,
                       start.pages,
                       velumo::assets::default_backdrop(), weather ? &*weather : nullptr);
    std::optional<velumo::StationService> station;
    if (start.station && form.player()) {
      station.emplace(velumo::StationService::Ports{host, http, resolver, *form.player()},
                      *start.station, velumo::kStationPage, start.station_directory,
                      std::random_device{}());
      station->start();
    }
    host.set_icon(velumo::assets::icon_png());
    return form.run();
  } catch (const std::exception& error) {
    velumo::report(error.what());
    return 1;
  }
}

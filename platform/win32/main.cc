// Velumo on Windows: the widget window on Win32 and the system's web browser control.
#include <ole2.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/assets.h"
#include "generated/build_config.h"
#include "generated/catalogs.h"
#include "platform/rules/report.h"
#include "platform/rules/translate.h"
#include "platform/win32/console.h"
#include "platform/win32/program_setup.h"
#include "platform/win32/single_instance.h"
#include "platform/win32/ui_languages.h"
#include "platform/win32/win32_resolver.h"
#include "platform/win32/win32_session.h"
#include "platform/win32/win32_user32.h"
#include "platform/win32/win32_widget_host.h"
#include "platform/win32/win_http.h"
#include "radio/station_service.h"
#include "settings/start_plan.h"
#include "translation/language_choice.h"
#include "translation/mo_catalog.h"
#include "weather/weather_service.h"
#include "widget/form1.h"

namespace {

// The catalog of the user's interface language, built into velumo.exe.
velumo::translation::Catalog catalog;

const char* translated(const char* english) noexcept { return catalog.find(english); }

// Looks texts up in the catalog the user's interface languages choose;
// English when they choose none.
void translate_for_the_user() {
  const std::string language =
      velumo::translation::choose_catalog(velumo::win32::ui_languages(), velumo::kCatalogLanguages);
  if (language.empty()) return;
  velumo::translation::CatalogRead read =
      velumo::translation::read_catalog(velumo::win32::built_in_catalog(language));
  if (!read.problem.empty()) {
    // Not translated: without its catalog this line could not be.
    velumo::report("the " + language +
                   " translations built into velumo.exe cannot be read: " + read.problem);
    return;
  }
  // The catalog is filled before the translator is set, so no look-up through translated() meets
  // it empty. Both early returns leave the translator unset.
  catalog = velumo::translation::Catalog(std::move(read));
  velumo::set_translator(translated);
}

}  // namespace

// The exit status is plan_start()'s for a start that opens no window, hand_over()'s for a second
// start, the form's after a normal run, and 1 when COM does not start or the window's code throws.
// The console and the report writer come first, so that even a failure to read the translations
// has somewhere to go.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const bool console = velumo::win32::attach_console();
  velumo::set_report_writer(velumo::win32::write_report_line);
  translate_for_the_user();
  velumo::win32::Win32Session session;
  const std::vector<velumo::Text> texts = velumo::win32::command_line();
  // The views point into `texts`, which therefore has to stay alive and unchanged while they are
  // used.
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  const velumo::Start start = velumo::plan_start(
      views, session,
      {velumo::Text(velumo::kWeatherHost), velumo::Text(velumo::kRadioHost),
       velumo::Text(velumo::kStation)},
      velumo::kVersion);
  velumo::win32::say({start.out, start.err, start.run, start.status != 0}, console);
  // Ends before the instance mutex is tried, so a start that only prints something or changes a
  // setting also works while another Velumo runs.
  if (!start.run) return start.status;
  // Lives until wWinMain returns, thus through the whole run of the window and the clean-up after
  // it.
  const velumo::win32::InstanceMutex instance;
  if (!instance.held()) return velumo::win32::hand_over(velumo::second_start(), std::chrono::seconds(5));
  velumo::win32::set_up_program();
  if (FAILED(OleInitialize(nullptr))) {
    velumo::report(velumo::tr("cannot start COM"));
    return 1;
  }
  int status = 1;
  // The block also sets lifetimes: the host and all that uses it are destroyed at its end, before
  // OleUninitialize() below, whether run() returns or something throws.
  try {
    velumo::win32::Win32WidgetHost host;
    velumo::win32::Win32User32 user32;
    velumo::win32::WinHttp http("Velumo/" + velumo::Text(velumo::kVersion));
    velumo::win32::Win32Resolver resolver;
    // Declared before the form, which gets a plain pointer to it, so that it outlives the form. It
    // stays empty, and the pointer null, when the weather page is not Velumo's own.
    std::optional<velumo::weather::WeatherService> weather;  // Velumo's own weather page
    if (start.pages.weather == velumo::kOwnWeatherPage) weather.emplace(host, http, session, start.weather);
    velumo::Form1 form(host, user32, start.pages,
                       velumo::assets::default_backdrop(), weather ? &*weather : nullptr);
    // Declared after the form because it holds on to the form's player: locals go in reverse
    // order, so the station goes first. It needs both a station in the plan and a form that has a
    // player.
    std::optional<velumo::StationService> station;
    if (start.station && form.player()) {
      station.emplace(velumo::StationService::Ports{host, http, resolver, *form.player()},
                      *start.station, velumo::kStationPage, start.station_directory,
                      std::random_device{}());
      station->start();
    }
    status = form.run();
  } catch (const std::exception& error) {
    velumo::report(error.what());
  }
  OleUninitialize();
  return status;
}

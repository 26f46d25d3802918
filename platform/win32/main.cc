// Velumo on Windows: the widget window on Win32 and the system's web browser control.
#include <exception>

#include "assets/assets.h"
#include "generated/build_config.h"
#include "platform/report.h"
#include "platform/win32/win32_widget_host.h"
#include "widget/form1.h"
// Windows after our headers.
#include <ole2.h>

#include "platform/win32/program_setup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  velumo::win32::set_up_program();
  if (FAILED(OleInitialize(nullptr))) {
    velumo::report("cannot start COM");
    return 1;
  }
  int status = 1;
  try {
    velumo::win32::Win32WidgetHost host;
    velumo::Form1 form(host, velumo::page_addresses(velumo::kWeatherHost, velumo::kRadioHost),
                       velumo::assets::default_backdrop());
    status = form.run();
  } catch (const std::exception& error) {
    velumo::report(error.what());
  }
  OleUninitialize();
  return status;
}

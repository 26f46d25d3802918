// Velumo on Windows: the widget window on Win32 and the system's web browser control.
#include <ole2.h>

#include <cstdio>
#include <exception>

#include "assets/assets.h"
#include "generated/build_config.h"
#include "platform/win32/win32_user32.h"
#include "platform/win32/win32_widget_host.h"
#include "widget/form1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (FAILED(OleInitialize(nullptr))) {
    std::fprintf(stderr, "velumo: cannot start COM\n");
    return 1;
  }
  int status = 1;
  try {
    velumo::win32::Win32WidgetHost host;
    velumo::win32::Win32User32 user32;
    velumo::Form1 form(host, user32,
                       velumo::page_addresses(velumo::kWeatherHost, velumo::kRadioHost),
                       velumo::assets::default_backdrop());
    status = form.run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velumo: %s\n", error.what());
  }
  OleUninitialize();
  return status;
}

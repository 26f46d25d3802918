// Velumo on Windows: the widget window on Win32 and the system's web browser control.
#include <chrono>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "assets/assets.h"
#include "generated/build_config.h"
#include "platform/win32/console.h"
#include "platform/win32/single_instance.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_session.h"
#include "platform/win32/win32_widget_host.h"
#include "widget/form1.h"
// Windows after our headers.
#include <ole2.h>
#include <shellapi.h>

namespace {

/// The command line without the program's name, in UTF-8.
std::vector<velumo::Text> arguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<velumo::Text> texts;
  for (int i = 1; i < count; ++i) texts.push_back(velumo::win32::to_utf8(words[i]));
  LocalFree(words);
  return texts;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const bool console = velumo::win32::attach_console();
  velumo::win32::Win32Session session;
  const std::vector<velumo::Text> texts = arguments();
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  const velumo::Start start = velumo::plan_start(
      views, session, {velumo::Text(velumo::kWeatherHost), velumo::Text(velumo::kRadioHost)},
      velumo::kVersion);
  velumo::win32::say(start, console);
  if (!start.run) return start.status;
  const velumo::win32::InstanceMutex instance;
  if (!instance.held()) return velumo::win32::hand_over(std::chrono::seconds(5));
  if (FAILED(OleInitialize(nullptr))) {
    std::fprintf(stderr, "velumo: cannot start COM\n");
    return 1;
  }
  int status = 1;
  try {
    velumo::win32::Win32WidgetHost host;
    velumo::Form1 form(host, velumo::page_addresses(start.hosts.weather, start.hosts.radio),
                       velumo::assets::default_backdrop());
    status = form.run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velumo: %s\n", error.what());
  }
  OleUninitialize();
  return status;
}

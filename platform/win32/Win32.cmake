# The Windows port: plain Win32, WinHTTP and the system's web browser control.
add_library(velumo_win32 STATIC
  platform/win32/console.cc
  platform/win32/message_window.cc
  platform/win32/own_pages.cc
  platform/win32/program_setup.cc
  platform/win32/single_instance.cc
  platform/win32/wide_text.cc
  platform/win32/win_http.cc
  platform/win32/win32_browser_site.cc
  platform/win32/win32_media_state.cc
  platform/win32/win32_resolver.cc
  platform/win32/win32_session.cc
  platform/win32/win32_user32.cc
  platform/win32/win32_web_view.cc
  platform/win32/win32_widget_host.cc)
velumo_adapter(velumo_win32)
target_compile_definitions(velumo_win32 PUBLIC UNICODE _UNICODE NOMINMAX)
target_link_libraries(velumo_win32 PUBLIC velumo_platform_api ole32 oleaut32 urlmon uuid windowscodecs gdi32 user32 shell32 advapi32 winhttp ws2_32)

enable_language(RC)
add_executable(velumo WIN32 platform/win32/main.cc platform/win32/velumo.rc
               ${PROJECT_BINARY_DIR}/generated/assets.cc)
target_include_directories(velumo PRIVATE ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/assets)
target_link_libraries(velumo PRIVATE velumo_settings velumo_win32)
target_link_options(velumo PRIVATE -municode)
set_source_files_properties(platform/win32/velumo.rc PROPERTIES OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/assets/velumo.ico)
add_dependencies(velumo velumo_pictures)

install(TARGETS velumo RUNTIME DESTINATION .)
install(FILES ${scene_files} DESTINATION .)
include(cmake/WindowsPackage.cmake)

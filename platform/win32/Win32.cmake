# The Windows port: plain Win32, WinHTTP and the system's web browser control.
add_library(velumo_win32 STATIC
  platform/win32/console.cc
  platform/win32/message_window.cc
  platform/win32/own_pages.cc
  platform/win32/program_setup.cc
  platform/win32/single_instance.cc
  platform/win32/ui_languages.cc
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

# The catalogs of po/LINGUAS (cmake/Catalog.cmake) go into velumo.exe, one
# RCDATA resource CATALOG_<LANG> each, and main.cc learns their names.
set(catalog_resources "// Made by platform/win32/Win32.cmake from po/LINGUAS. Do not edit.\n")
set(catalog_names)
foreach(language IN LISTS VELUMO_LANGUAGES)
  string(APPEND catalog_resources "CATALOG_${language} RCDATA \"${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES/velumo.mo\"\n")
  list(APPEND catalog_names "\"${language}\"")
endforeach()
list(LENGTH VELUMO_LANGUAGES catalog_count)
list(JOIN catalog_names ", " catalog_names)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/catalogs.rc CONTENT "${catalog_resources}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/catalogs.h CONTENT
     "// Made by platform/win32/Win32.cmake from po/LINGUAS. Do not edit.\n#pragma once\n\n#include <array>\n#include <string_view>\n\nnamespace velumo {\n\n/// The languages whose catalogs velumo.rc builds in.\ninline constexpr std::array<std::string_view, ${catalog_count}> kCatalogLanguages{${catalog_names}};\n\n}  // namespace velumo\n")

enable_language(RC)
add_executable(velumo WIN32 platform/win32/main.cc platform/win32/velumo.rc
               ${PROJECT_BINARY_DIR}/generated/assets.cc)
target_include_directories(velumo PRIVATE ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/assets)
target_link_libraries(velumo PRIVATE velumo_settings velumo_translation velumo_win32)
target_link_options(velumo PRIVATE -municode)
set_source_files_properties(platform/win32/velumo.rc PROPERTIES
                            OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/assets/velumo.ico;${VELUMO_CATALOGS}")
add_dependencies(velumo velumo_pictures velumo_catalogs)

install(TARGETS velumo RUNTIME DESTINATION .)
install(FILES ${scene_files} DESTINATION .)
include(cmake/WindowsPackage.cmake)

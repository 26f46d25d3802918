# The Linux port: GTK 3, WebKitGTK, libsoup and X11, and the local demo site.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 x11 xext xtst)
# The program's own requests, and the local demo site's server.
pkg_check_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
add_library(velumo_gtk STATIC
  platform/gtk/accessibility_bus.cc
  platform/gtk/bounded_wait.cc
  platform/gtk/bus_check.cc
  platform/gtk/client_area.cc
  platform/gtk/colour_key_shape.cc
  platform/gtk/display_choice.cc
  platform/gtk/engine_context.cc
  platform/gtk/event_loop.cc
  platform/gtk/gettext_lookup.cc
  platform/gtk/gio_resolver.cc
  platform/gtk/gtk_picture.cc
  platform/gtk/gtk_text_field.cc
  platform/gtk/gtk_timers.cc
  platform/gtk/gtk_user32.cc
  platform/gtk/gtk_web_view.cc
  platform/gtk/gtk_widget_host.cc
  platform/gtk/instance_lock.cc
  platform/gtk/key_search.cc
  platform/gtk/load_failures.cc
  platform/gtk/media_watch.cc
  platform/gtk/navigation_policy.cc
  platform/gtk/own_pages.cc
  platform/gtk/own_session_bus.cc
  platform/gtk/page_reading.cc
  platform/gtk/picture_surface.cc
  platform/gtk/search_schedule.cc
  platform/gtk/session_bus.cc
  platform/gtk/soup_http.cc
  platform/gtk/tile_painting.cc
  platform/gtk/tls_words.cc
  platform/gtk/wayland_shape.cc
  platform/gtk/window_frame.cc
  platform/gtk/x11_user32.cc
  platform/gtk/x_shape.cc
  platform/gtk/xdg_session.cc)
velumo_adapter(velumo_gtk)
target_link_libraries(velumo_gtk PUBLIC velumo_platform_api PkgConfig::GTK PkgConfig::SOUP)

add_executable(velumo platform/gtk/main.cc ${PROJECT_BINARY_DIR}/generated/assets.cc)
target_include_directories(velumo PRIVATE ${PROJECT_BINARY_DIR})
target_link_libraries(velumo PRIVATE velumo_settings velumo_gtk)
add_dependencies(velumo velumo_pictures velumo_catalogs)

# Installed: the program with its pictures in a folder of its own, a
# launcher on PATH, a desktop entry, the icon in every size, the manual page
# and the metainfo for software centres (cmake/DebianPackage.cmake).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME velumo)
set(program_dir ${CMAKE_INSTALL_LIBEXECDIR}/velumo)
file(RELATIVE_PATH VELUMO_PROGRAM_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${program_dir}/velumo)
file(RELATIVE_PATH locale_from_program /${program_dir} /${CMAKE_INSTALL_LOCALEDIR})
target_compile_definitions(velumo PRIVATE VELUMO_LOCALE_FROM_PROGRAM="${locale_from_program}")
foreach(language IN LISTS VELUMO_LANGUAGES)
  install(FILES ${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES/velumo.mo
          DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
configure_file(platform/gtk/data/velumo.sh.in generated/velumo.sh @ONLY)
configure_file(platform/gtk/data/velumo.desktop.in generated/velumo.desktop.in @ONLY)
# The desktop entry, with its name and comment in every language of po/.
set(desktop_entry ${PROJECT_BINARY_DIR}/generated/velumo.desktop)
velumo_translated_file(desktop ${PROJECT_BINARY_DIR}/generated/velumo.desktop.in ${desktop_entry})
install(TARGETS velumo RUNTIME DESTINATION ${program_dir})
install(FILES ${scene_files} DESTINATION ${program_dir})
install(PROGRAMS ${PROJECT_BINARY_DIR}/generated/velumo.sh DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME velumo)
install(FILES ${desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The local stand-in site for the weather page and the radio, and for the
# services Velumo's own pages use.
add_library(velumo_demo STATIC demo/content.cc demo/forecast.cc demo/live_stream.cc demo/places.cc
            demo/services.cc demo/site.cc demo/stations.cc demo/weathers.cc)
target_link_libraries(velumo_demo PUBLIC PkgConfig::SOUP velumo_json)
target_include_directories(velumo_demo PUBLIC ${PROJECT_SOURCE_DIR})
add_executable(velumo-demo-site demo/main.cc)
target_link_libraries(velumo-demo-site PRIVATE velumo_demo)
install(TARGETS velumo-demo-site RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT demo)

include(cmake/DebianPackage.cmake)
# The application id the engine names the radio's media-controls entry after.
target_compile_definitions(velumo PRIVATE VELUMO_APP_ID="${VELUMO_APP_ID}")

# Paints the pictures and the icon in assets/ (scripts/paint-assets).
add_executable(velumo_paint_assets EXCLUDE_FROM_ALL assets/paint.cc)
target_link_libraries(velumo_paint_assets PRIVATE PkgConfig::GTK)

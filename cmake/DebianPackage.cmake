# The Debian package velumo_<release>-1_amd64.deb, made by CPack from the
# install rules (cpack -G DEB, see scripts/package). The demo site is a
# developer's tool and stays out of it.
set(VELUMO_HOMEPAGE "https://velumo.example.org" CACHE STRING "The project's home page, named in the package metadata")
set(VELUMO_SCREENSHOT_URL "${VELUMO_HOMEPAGE}/screenshot.png" CACHE STRING
    "Where assets/screenshot.png is published, for software centres")
# Software centres know Velumo by this id: the home page's domain reversed.
set(VELUMO_APP_ID "org.example.velumo" CACHE STRING "AppStream id, the home page's domain reversed")
set(VELUMO_MAINTAINER "Velumo maintainers <maintainers@users.noreply.c-seed-4e1ad4a6.example>" CACHE STRING
    "Maintainer of the Debian package")

# Debian compresses manual pages and changelogs itself; so do we.
set(compressed)
foreach(pair "platform/gtk/data/velumo.1=velumo.1.gz" "platform/gtk/data/velumo.zh_CN.1=velumo.zh_CN.1.gz"
        "packaging/debian/changelog=changelog.Debian.gz")
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 source)
  list(GET pair 1 target)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/generated/${target}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/${source} > ${PROJECT_BINARY_DIR}/generated/${target}
    DEPENDS ${source})
  list(APPEND compressed ${PROJECT_BINARY_DIR}/generated/${target})
endforeach()

# The metainfo, with the summary and description in every language of po/.
configure_file(platform/gtk/data/velumo.metainfo.xml.in generated/${VELUMO_APP_ID}.metainfo.xml.in @ONLY)
set(metainfo ${PROJECT_BINARY_DIR}/generated/${VELUMO_APP_ID}.metainfo.xml)
velumo_translated_file(xml ${metainfo}.in ${metainfo})
# The texts installed beside the program, the desktop entry (Gtk.cmake) among them.
add_custom_target(velumo_docs ALL DEPENDS ${compressed} ${metainfo} ${desktop_entry})

install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/generated/velumo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/generated/velumo.zh_CN.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1
        RENAME velumo.1.gz)
install(FILES packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velumo)
# Only in the Debian package.
install(FILES ${PROJECT_BINARY_DIR}/generated/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velumo
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES packaging/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME velumo COMPONENT debian EXCLUDE_FROM_ALL)
foreach(size IN LISTS VELUMO_ICON_SIZES)
  install(FILES assets/velumo-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME velumo.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velumo)
set(CPACK_PACKAGE_VERSION ${VELUMO_RELEASE})
set(CPACK_PACKAGE_VENDOR "The Velumo developers")
set(CPACK_PACKAGE_CONTACT ${VELUMO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "weather backdrop with background radio")
set(CPACK_PACKAGE_DESCRIPTION
    "Velumo turns one window into a living weather backdrop with background radio.\n"
    "It shows a small weather widget page and plays a hidden radio page. On the\n"
    "desktop only its frame, the backdrop picture and the pages show. For the\n"
    "first minute after start it shows the picture that matches the weather\n"
    "words it finds on the weather page: sunny, cloudy, rain or snow.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The program's files and the Debian ones in one package; the demo site is
# another component.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL velumo debian)
set(CPACK_DEBIAN_PACKAGE_NAME velumo)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELUMO_HOMEPAGE})
# Depends comes from the binaries (dpkg-shlibdeps); the radio's codecs, the
# elements the engine looks for at start (fakevideosink and the WebVTT
# encoder, in plugins-bad), the font of the weather page's Chinese text and
# dbus-daemon (the pages' own session bus, when the session's cannot be
# reached; nothing else that Velumo depends on pulls it in) are only
# recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav, fonts-noto-cjk, dbus-daemon")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

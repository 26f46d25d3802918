# cmake -DFILES=a.cc,b.h [-DHEADER_DIRS=dir,dir] -P CheckPortable.cmake
#
# Fails when a file includes anything but a standard C++ header (<vector>,
# <cstdint>), the header-only JSON reader (<nlohmann/json.hpp>) or a portable
# project header: the ports ("platform/web_view.h"), the rules the adapters
# share ("platform/rules/...") and the core's folders ("scene/...",
# "widget/...", "settings/...", "radio/...", "weather/...", "translation/..."). The adapters
# under platform/<toolkit>/ are not portable, so the core may not include
# them either.
# Every header in HEADER_DIRS is checked as well, as the folder holds it now.
include(${CMAKE_CURRENT_LIST_DIR}/CheckedFiles.cmake)
set(bad)
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "<([^>]+)>")
      set(header ${CMAKE_MATCH_1})
      if(NOT header MATCHES "^[a-z_]+$" AND NOT header STREQUAL "nlohmann/json.hpp")
        list(APPEND bad "${file}: ${line}")
      endif()
    elseif(line MATCHES "\"([^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      if(NOT header MATCHES "^(platform|platform/rules|scene|widget|settings|radio|weather|translation)/[a-z0-9_]+\\.h$"
         AND NOT header MATCHES "^generated/[a-z0-9_]+\\.h$")
        list(APPEND bad "${file}: ${line}")
      endif()
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " report)
  message(FATAL_ERROR "The portable core includes a non-portable header:\n  ${report}")
endif()

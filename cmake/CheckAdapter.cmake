# cmake -DFILES=a.cc,b.h [-DHEADER_DIRS=dir,dir] -P CheckAdapter.cmake
#
# Fails when an adapter's file includes a header of the portable core
# ("scene/...", "widget/...", "settings/...", "radio/...", "weather/...", "translation/..."):
# an adapter knows the ports ("platform/...") and its own folder only. The
# composition roots (main.cc) see both sides and are not given to this check.
# Every header in HEADER_DIRS is checked as well, as the folder holds it now.
include(${CMAKE_CURRENT_LIST_DIR}/CheckedFiles.cmake)
set(bad)
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(line MATCHES "\"(scene|widget|settings|radio|weather|translation)/[^\"]*\"")
      list(APPEND bad "${file}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " report)
  message(FATAL_ERROR "An adapter includes a header of the core; it may know only the ports:\n  ${report}")
endif()

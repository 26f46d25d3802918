# cmake -DFILES=a.cc,b.h [-DHEADER_DIRS=dir,dir] -P CheckAdapter.cmake
#
# Fails when an adapter's file includes a header of the portable core
# ("scene/...", "widget/...", "settings/...", "radio/...", "weather/..."):
# an adapter knows the ports ("platform/...") and its own folder only. The
# composition roots (main.cc) see both sides and are not given to this check.
# Every header in HEADER_DIRS is checked as well, as the folder holds it now.
string(REPLACE "," ";" files "${FILES}")
string(REPLACE "," ";" header_dirs "${HEADER_DIRS}")
foreach(dir IN LISTS header_dirs)
  file(GLOB headers ${dir}/*.h)
  list(APPEND files ${headers})
endforeach()
list(REMOVE_DUPLICATES files)
set(bad)
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(line MATCHES "\"(scene|widget|settings|radio|weather)/[^\"]*\"")
      list(APPEND bad "${file}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " report)
  message(FATAL_ERROR "An adapter includes a header of the core; it may know only the ports:\n  ${report}")
endif()

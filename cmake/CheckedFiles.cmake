# Included by the include checks: sets `files` to FILES (comma-separated)
# and every header in HEADER_DIRS as the folder holds it now.
string(REPLACE "," ";" files "${FILES}")
string(REPLACE "," ";" header_dirs "${HEADER_DIRS}")
foreach(dir IN LISTS header_dirs)
  file(GLOB headers ${dir}/*.h)
  list(APPEND files ${headers})
endforeach()
list(REMOVE_DUPLICATES files)

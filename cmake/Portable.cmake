# velumo_portable(<target>): the target belongs to the portable core. Its
# sources may include only the C++ standard library and the project's own
# portable headers; anything else -- a toolkit, a window system, a web engine,
# an operating system header -- fails the build of that target.
set(VELUMO_CHECK_PORTABLE ${CMAKE_CURRENT_LIST_DIR}/CheckPortable.cmake)

# Runs `script` on the target's sources and the headers beside them before
# the target is linked, so that a bad include fails that target's build.
function(velumo_check_includes target script comment)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(files)
  set(dirs)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
    list(APPEND files ${source})
    # The headers beside each source belong to the same part; they are
    # looked up when the check runs, so a header added later counts too.
    cmake_path(GET source PARENT_PATH source_dir)
    list(APPEND dirs ${source_dir})
  endforeach()
  list(REMOVE_DUPLICATES files)
  list(REMOVE_DUPLICATES dirs)
  set(VELUMO_CHECKED_DIRS ${dirs} PARENT_SCOPE)
  list(JOIN files "," file_list)
  list(JOIN dirs "," dir_list)
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND ${CMAKE_COMMAND} -DFILES=${file_list} -DHEADER_DIRS=${dir_list} -P ${script}
    COMMENT "${comment}"
    VERBATIM)
endfunction()

function(velumo_portable target)
  velumo_check_includes(${target} ${VELUMO_CHECK_PORTABLE} "Checking that ${target} stays portable")
  set_property(GLOBAL APPEND PROPERTY VELUMO_PORTABLE_DIRS ${VELUMO_CHECKED_DIRS})
endfunction()

# velumo_check_core_folders(<folder>...): every folder of the portable core
# that holds sources must belong to a target checked above, so that a new
# folder cannot slip out of the check. Call it once all targets are made.
function(velumo_check_core_folders)
  get_property(checked GLOBAL PROPERTY VELUMO_PORTABLE_DIRS)
  foreach(folder IN LISTS ARGN)
    file(GLOB sources ${PROJECT_SOURCE_DIR}/${folder}/*.cc)
    if(sources AND NOT ${PROJECT_SOURCE_DIR}/${folder} IN_LIST checked)
      message(FATAL_ERROR "The core folder ${folder}/ belongs to no target that velumo_portable() checks")
    endif()
  endforeach()
endfunction()

# velumo_adapter(<target>): the target is an adapter of the ports. Its
# sources and the headers beside them may include the ports and the
# toolkit's headers, but no header of the core's folders: only the
# composition roots (main.cc, in no adapter target) see both sides.
set(VELUMO_CHECK_ADAPTER ${CMAKE_CURRENT_LIST_DIR}/CheckAdapter.cmake)

function(velumo_adapter target)
  velumo_check_includes(${target} ${VELUMO_CHECK_ADAPTER} "Checking that ${target} knows only the ports")
endfunction()

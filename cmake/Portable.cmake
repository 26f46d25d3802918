# velumo_portable(<target>): the target belongs to the portable core. Its
# sources may include only the C++ standard library and the project's own
# portable headers; anything else -- a toolkit, a window system, a web engine,
# an operating system header -- fails the build of that target.
set(VELUMO_CHECK_PORTABLE ${CMAKE_CURRENT_LIST_DIR}/CheckPortable.cmake)

function(velumo_portable target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(files)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
    list(APPEND files ${source})
    # The headers beside each source belong to the same part.
    cmake_path(GET source PARENT_PATH source_dir)
    file(GLOB headers ${source_dir}/*.h)
    list(APPEND files ${headers})
  endforeach()
  list(REMOVE_DUPLICATES files)
  list(JOIN files "," file_list)
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND ${CMAKE_COMMAND} -DFILES=${file_list} -P ${VELUMO_CHECK_PORTABLE}
    COMMENT "Checking that ${target} stays portable"
    VERBATIM)
endfunction()

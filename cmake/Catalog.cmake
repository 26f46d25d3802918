# The translations: po/LANG.po for each language in po/LINGUAS, compiled into
# ${PROJECT_BINARY_DIR}/locale/LANG/LC_MESSAGES/velumo.mo, the layout gettext
# reads; the ports install or build them in from there. The build also
# checks that the catalog holds every text the program shows, translated
# (cmake/CheckCatalog.cmake).
option(VELUMO_CHECK_CATALOG "Fail the build when a text is missing from po/ or left untranslated" ON)
find_program(VELUMO_MSGFMT msgfmt REQUIRED)
file(STRINGS ${PROJECT_SOURCE_DIR}/po/LINGUAS VELUMO_LANGUAGES REGEX "^[A-Za-z_@]+$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS po/LINGUAS)
set(VELUMO_CATALOGS)
foreach(language IN LISTS VELUMO_LANGUAGES)
  set(mo ${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES/velumo.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES
    COMMAND ${VELUMO_MSGFMT} --check -o ${mo} ${PROJECT_SOURCE_DIR}/po/${language}.po
    DEPENDS po/${language}.po
    COMMENT "Compiling the ${language} translations")
  list(APPEND VELUMO_CATALOGS ${mo})
endforeach()
add_custom_target(velumo_catalogs ALL DEPENDS ${VELUMO_CATALOGS})

if(VELUMO_CHECK_CATALOG)
  file(GLOB_RECURSE marked CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/scene/*.cc ${PROJECT_SOURCE_DIR}/scene/*.h
       ${PROJECT_SOURCE_DIR}/widget/*.cc ${PROJECT_SOURCE_DIR}/widget/*.h
       ${PROJECT_SOURCE_DIR}/settings/*.cc ${PROJECT_SOURCE_DIR}/settings/*.h
       ${PROJECT_SOURCE_DIR}/radio/*.cc ${PROJECT_SOURCE_DIR}/radio/*.h
       ${PROJECT_SOURCE_DIR}/weather/*.cc ${PROJECT_SOURCE_DIR}/weather/*.h
       ${PROJECT_SOURCE_DIR}/translation/*.cc ${PROJECT_SOURCE_DIR}/translation/*.h
       ${PROJECT_SOURCE_DIR}/platform/*.cc ${PROJECT_SOURCE_DIR}/platform/*.h
       ${PROJECT_SOURCE_DIR}/platform/gtk/data/*.in ${PROJECT_SOURCE_DIR}/packaging/windows/*.texts)
  list(TRANSFORM VELUMO_LANGUAGES PREPEND ${PROJECT_SOURCE_DIR}/po/ OUTPUT_VARIABLE language_files)
  list(TRANSFORM language_files APPEND .po)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/po/catalog.checked
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/po
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DBINARY=${PROJECT_BINARY_DIR}/po
            -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/CheckCatalog.cmake
    DEPENDS ${marked} po/velumo.pot po/LINGUAS cmake/CheckCatalog.cmake cmake/ExtractTexts.cmake
            ${language_files}
    COMMENT "Checking that po/ holds every text the program shows, translated"
    VERBATIM)
  add_custom_target(velumo_catalog_check ALL DEPENDS ${PROJECT_BINARY_DIR}/po/catalog.checked)
endif()

# velumo_translated_file(desktop|xml TEMPLATE OUTPUT): OUTPUT is TEMPLATE with
# the texts of every language in po/LINGUAS added (Name[zh_CN]= in a desktop
# entry, xml:lang="zh_CN" in the metainfo, by gettext's ITS rules for it).
function(velumo_translated_file kind template output)
  list(TRANSFORM VELUMO_LANGUAGES PREPEND ${PROJECT_SOURCE_DIR}/po/ OUTPUT_VARIABLE po_files)
  list(TRANSFORM po_files APPEND .po)
  add_custom_command(OUTPUT ${output}
    COMMAND ${VELUMO_MSGFMT} --${kind} --template=${template} -d ${PROJECT_SOURCE_DIR}/po -o ${output}
    DEPENDS ${template} ${po_files} ${PROJECT_SOURCE_DIR}/po/LINGUAS
    COMMENT "Translating ${output}"
    VERBATIM)
endfunction()

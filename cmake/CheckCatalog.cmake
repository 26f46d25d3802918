# Fails the build when the catalog and the code disagree:
#   cmake -DSOURCE=<source dir> -DBINARY=<dir> -DVERSION=<v> -P CheckCatalog.cmake
# - a text marked in the code, the desktop entry, the metainfo or the
#   installer that po/velumo.pot does not hold;
# - a text po/velumo.pot holds that nothing uses any more;
# - a language in po/LINGUAS whose .po leaves a text untranslated or fuzzy.
# scripts/update-po brings the template and the languages up to date.
set(extracted ${BINARY}/extracted.pot)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DOUTPUT=${extracted} -DVERSION=${VERSION}
                        -P ${CMAKE_CURRENT_LIST_DIR}/ExtractTexts.cmake
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the texts could not be collected")
endif()
set(template ${SOURCE}/po/velumo.pot)
set(fix "run scripts/update-po, and translate what it marks")
execute_process(COMMAND msgcmp --use-untranslated ${template} ${extracted}
                RESULT_VARIABLE missing ERROR_VARIABLE why)
if(missing)
  message(FATAL_ERROR "po/velumo.pot lacks texts the program shows:\n${why}${fix}")
endif()
execute_process(COMMAND msgcmp --use-untranslated ${extracted} ${template}
                RESULT_VARIABLE stale ERROR_VARIABLE why)
if(stale)
  message(FATAL_ERROR "po/velumo.pot holds texts nothing shows any more:\n${why}${fix}")
endif()
file(STRINGS ${SOURCE}/po/LINGUAS languages REGEX "^[A-Za-z_@]+$")
foreach(language IN LISTS languages)
  execute_process(COMMAND msgcmp ${SOURCE}/po/${language}.po ${template}
                  RESULT_VARIABLE untranslated ERROR_VARIABLE why)
  if(untranslated)
    message(FATAL_ERROR "po/${language}.po leaves texts untranslated:\n${why}${fix}")
  endif()
endforeach()
file(TOUCH ${BINARY}/catalog.checked)

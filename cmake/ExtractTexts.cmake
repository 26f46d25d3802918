# Collects every text marked for translation into a template:
#   cmake -DSOURCE=<source dir> -DOUTPUT=<file.pot> -DVERSION=<v> -P ExtractTexts.cmake
# The program's texts are marked tr("...") and tr_noop("...") in C++; the
# desktop entry, the metainfo and the installer add theirs.
cmake_path(ABSOLUTE_PATH OUTPUT NORMALIZE)
set(code_folders scene widget settings radio weather translation platform platform/rules
    platform/gtk platform/win32)
set(code)
foreach(folder IN LISTS code_folders)
  file(GLOB found RELATIVE ${SOURCE} ${SOURCE}/${folder}/*.cc ${SOURCE}/${folder}/*.h)
  list(APPEND code ${found})
endforeach()
list(SORT code)
# Texts the installer shows: INSTALLER_TEXT(name, "English").
file(GLOB installer RELATIVE ${SOURCE} ${SOURCE}/packaging/windows/*.texts)

set(parts)
set(common --force-po --from-code=UTF-8 --no-wrap --add-location=file --sort-by-file
    --add-comments=TRANSLATORS: --package-name=Velumo --package-version=${VERSION}
    --msgid-bugs-address=https://velumo.invalid/issues)
execute_process(
  COMMAND xgettext ${common} --language=C++ --keyword=tr --keyword=tr_noop
          --flag=tr:1:no-c-format --flag=tr_noop:1:no-c-format --flag=fill:1:no-c-format
          -o ${OUTPUT}.code ${code}
  WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "xgettext could not read the program's texts")
endif()
list(APPEND parts ${OUTPUT}.code)
if(installer)
  execute_process(
    COMMAND xgettext ${common} --language=C++ --keyword=INSTALLER_TEXT:2 -o ${OUTPUT}.installer ${installer}
    WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "xgettext could not read the installer's texts")
  endif()
  list(APPEND parts ${OUTPUT}.installer)
endif()
file(GLOB data RELATIVE ${SOURCE} ${SOURCE}/platform/gtk/data/*.desktop.in ${SOURCE}/platform/gtk/data/*.metainfo.xml.in)
foreach(file IN LISTS data)
  string(MAKE_C_IDENTIFIER ${file} part)
  execute_process(COMMAND xgettext ${common} -o ${OUTPUT}.${part} ${file}
                  WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "xgettext could not read ${file}")
  endif()
  if(EXISTS ${OUTPUT}.${part})
    list(APPEND parts ${OUTPUT}.${part})
  endif()
endforeach()
# xgettext leaves the template's charset for a translator to fill in; the
# code and the files are UTF-8.
foreach(part IN LISTS parts)
  file(READ ${part} text)
  string(REPLACE "charset=CHARSET" "charset=UTF-8" text "${text}")
  file(WRITE ${part} "${text}")
endforeach()
execute_process(COMMAND msgcat --no-wrap --use-first -o ${OUTPUT} ${parts} RESULT_VARIABLE failed)
file(REMOVE ${parts})
if(failed)
  message(FATAL_ERROR "msgcat could not join the texts")
endif()

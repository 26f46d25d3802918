# The Windows installer velumo-<release>-win64-setup.exe (NSIS) and the zip
# velumo-<release>-win64.zip, both from one staged folder Velumo/ that holds
# the stripped velumo.exe, its four pictures and the licence (scripts/package).
set(stage ${PROJECT_BINARY_DIR}/stage/Velumo)
set(staged ${stage}/velumo.exe ${stage}/LICENSE.txt)
list(TRANSFORM VELUMO_SCENE_PICTURES PREPEND ${PROJECT_SOURCE_DIR}/assets/ OUTPUT_VARIABLE pictures)
foreach(picture IN LISTS VELUMO_SCENE_PICTURES)
  list(APPEND staged ${stage}/${picture})
endforeach()
add_custom_command(OUTPUT ${staged}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${CMAKE_STRIP} -o ${stage}/velumo.exe $<TARGET_FILE:velumo>
  COMMAND ${CMAKE_COMMAND} -E copy ${pictures} ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt
  DEPENDS velumo ${pictures} LICENSE)

# The installer's own texts in every language, from installer.texts and po/.
set(installer_texts ${PROJECT_BINARY_DIR}/installer_texts.nsh)
list(TRANSFORM VELUMO_LANGUAGES PREPEND ${PROJECT_SOURCE_DIR}/po/ OUTPUT_VARIABLE translations)
list(TRANSFORM translations APPEND .po)
list(JOIN VELUMO_LANGUAGES "," languages)
add_custom_command(OUTPUT ${installer_texts}
  COMMAND ${CMAKE_COMMAND} -DTEXTS=${PROJECT_SOURCE_DIR}/packaging/windows/installer.texts
          -DPO_DIR=${PROJECT_SOURCE_DIR}/po -DLANGUAGES=${languages} -DOUTPUT=${installer_texts}
          -P ${PROJECT_SOURCE_DIR}/cmake/InstallerTexts.cmake
  DEPENDS packaging/windows/installer.texts ${translations} cmake/InstallerTexts.cmake
  COMMENT "Writing the installer's texts in every language")

set(installer ${PROJECT_BINARY_DIR}/velumo-${VELUMO_RELEASE}-win64-setup.exe)
add_custom_command(OUTPUT ${installer}
  COMMAND makensis -V2 -DVERSION=${VELUMO_RELEASE} -DSTAGE=${stage} -DICON=${PROJECT_SOURCE_DIR}/assets/velumo.ico
          -DOUTFILE=${installer} -DTEXTS=${installer_texts} ${PROJECT_SOURCE_DIR}/packaging/windows/velumo.nsi
  DEPENDS ${staged} ${installer_texts} packaging/windows/velumo.nsi assets/velumo.ico)

set(zip ${PROJECT_BINARY_DIR}/velumo-${VELUMO_RELEASE}-win64.zip)
add_custom_command(OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
  COMMAND zip -q -X -r ${zip} Velumo
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/stage
  DEPENDS ${staged})

add_custom_target(velumo_windows_packages DEPENDS ${installer} ${zip})

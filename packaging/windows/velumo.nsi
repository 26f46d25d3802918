; Velumo's Windows installer. cmake/WindowsPackage.cmake runs makensis with
;   -DVERSION=1.00 -DSTAGE=<folder with velumo.exe, its pictures, LICENSE.txt>
;   -DICON=<velumo.ico> -DOUTFILE=<installer> -DTEXTS=<installer_texts.nsh>
; It speaks English or Simplified Chinese, as the user's interface language
; chooses: NSIS translates its own pages, and TEXTS holds the installer's
; other texts (packaging/windows/installer.texts) in both, as $(NAME).
; It installs into Program Files\Velumo, adds a Start-menu shortcut and an
; uninstaller in Add/Remove Programs, and on request starts Velumo at sign-in
; (the same Run value that "velumo --autostart on" writes). Silent with /S;
; /AUTOSTART selects the sign-in choice in a silent install.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velumo"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "Velumo"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velumo"
BrandingText "Velumo ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Velumo"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Velumo ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 The Velumo developers, MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"
!include "${TEXTS}"

; The files the installer puts down and the uninstaller takes away again.
!macro ProgramFiles action
  !insertmacro ${action} "velumo.exe"
  !insertmacro ${action} "sunny.jpg"
  !insertmacro ${action} "rain.jpg"
  !insertmacro ${action} "rainy.jpg"
  !insertmacro ${action} "snowy.jpg"
  !insertmacro ${action} "LICENSE.txt"
!macroend
!macro InstallFile name
  File "${STAGE}/${name}"
!macroend
!macro RemoveFile name
  Delete "$INSTDIR\${name}"
!macroend

Section "Velumo" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  !insertmacro ProgramFiles InstallFile
  WriteUninstaller "$INSTDIR\uninstall.exe"

  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\Velumo.lnk" "$INSTDIR\velumo.exe" "" "" 0 SW_SHOWNORMAL "" "$(SHORTCUT_COMMENT)"

  SetRegView 64
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Velumo"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "$(PUBLISHER)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\velumo.exe$\""
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\""
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" /S"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "$(SECTION_AUTOSTART)" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "Velumo" "$\"$INSTDIR\velumo.exe$\""
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "$(DESCRIPTION_PROGRAM)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecAutostart} "$(DESCRIPTION_AUTOSTART)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Velumo's files cannot be replaced or removed while it runs: the user
; closes it first. A silent run cannot ask, and goes on.
!macro WaitForVelumoToClose
  ${Do}
    FindWindow $0 "VelumoWindow"
    ${If} $0 == 0
    ${OrIf} ${Silent}
      ${Break}
    ${EndIf}
    ${IfCmd} MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(RUNNING)" IDCANCEL ${||} Abort ${|}
  ${Loop}
!macroend

Function .onInit
  !insertmacro WaitForVelumoToClose
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AUTOSTART" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecAutostart}
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro WaitForVelumoToClose
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Velumo.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "Velumo"
  SetRegView 64
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  !insertmacro ProgramFiles RemoveFile
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd

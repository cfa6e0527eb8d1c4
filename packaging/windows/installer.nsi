; The installer of the Windows program: Turkish, for the current user without
; administrator rights, silent with /S. makensis gets STAGE (the folder that
; `cmake --install` laid out), FILES (that folder's files, one Delete line
; each, for the uninstaller), ICON and OUTFILE with -D.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define APPNAME "4.444 Dorvenya Duası"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Dorvenya"

Name "${APPNAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Dorvenya"
InstallDirRegKey HKCU "${UNINSTKEY}" "InstallLocation"

VIProductVersion "1.0.0.0"
VIFileVersion "1.0.0.0"
VIAddVersionKey /LANG=1055 "ProductName" "${APPNAME}"
VIAddVersionKey /LANG=1055 "FileDescription" "${APPNAME} kurulumu"
VIAddVersionKey /LANG=1055 "CompanyName" "Orvelan"
VIAddVersionKey /LANG=1055 "LegalCopyright" "Orvelan"
VIAddVersionKey /LANG=1055 "FileVersion" "1.00"
VIAddVersionKey /LANG=1055 "ProductVersion" "1.00"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\dorvenya.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Turkish"

Function .onInit
    SetShellVarContext current
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

Section
    SetOutPath "$INSTDIR"
    File /r "${STAGE}/*"
    WriteUninstaller "$INSTDIR\kaldir.exe"
    CreateShortcut "$SMPROGRAMS\${APPNAME}.lnk" "$INSTDIR\dorvenya.exe" "" "$INSTDIR\dorvenya.exe" 0

    WriteRegStr HKCU "${UNINSTKEY}" "DisplayName" "${APPNAME}"
    WriteRegStr HKCU "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\dorvenya.exe,0"
    WriteRegStr HKCU "${UNINSTKEY}" "DisplayVersion" "1.00"
    WriteRegStr HKCU "${UNINSTKEY}" "Publisher" "Orvelan"
    WriteRegStr HKCU "${UNINSTKEY}" "URLInfoAbout" "https://orvelan.example"
    WriteRegStr HKCU "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTKEY}" "UninstallString" '"$INSTDIR\kaldir.exe"'
    WriteRegStr HKCU "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\kaldir.exe" /S'
    WriteRegDWORD HKCU "${UNINSTKEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTKEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put there, file by file. The count file is the
; user's: it is never in the program's folder, and stays.
Section "Uninstall"
    Delete "$SMPROGRAMS\${APPNAME}.lnk"
    !include "${FILES}"
    RMDir "$INSTDIR\platforms"
    RMDir "$INSTDIR\styles"
    RMDir "$INSTDIR\imageformats"
    Delete "$INSTDIR\kaldir.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTKEY}"
SectionEnd

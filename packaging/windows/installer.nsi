; The installer of the Windows program: Turkish, for the current user without
; administrator rights, silent with /S, into another folder with /D=.
; tools/package-windows.sh gives makensis, with -D: INSTALLFILES (SetOutPath
; and File lines for each file of the folder that `cmake --install` laid
; out, in a fixed order), FILES (the same files, one ProgramFile line each,
; for the uninstaller), APPID (the program's app id, which names the mark it
; keeps while it runs), VERSION (the project's), ICON, OUTFILE, and SIGN
; when the setup and its uninstaller are to be signed.
;
; Exit codes: 0 done; 1 cancelled by the user; 2 stopped because the program
; runs (nothing touched) or, uninstalling, because some of its files could
; not be deleted (the uninstaller and its listing stay: run it again).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define APPNAME "4.444 Dorvenya Duası"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Dorvenya"
; The named mutex the program holds while it runs: in the session's
; namespace, so only this user's programs on this machine count.
!define RUNNINGMARK "Local\${APPID}-running"

!ifdef SIGN
!finalize '"${SIGN}" --sign "%1"'
!uninstfinalize '"${SIGN}" --sign "%1"'
!endif

; Sharp at every scale: Windows does not stretch the pages' bitmaps.
ManifestDPIAware true

Name "${APPNAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Dorvenya"
InstallDirRegKey HKCU "${UNINSTKEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1055 "ProductName" "${APPNAME}"
VIAddVersionKey /LANG=1055 "FileDescription" "${APPNAME} kurulumu"
VIAddVersionKey /LANG=1055 "CompanyName" "Orvelan"
VIAddVersionKey /LANG=1055 "LegalCopyright" "Orvelan"
VIAddVersionKey /LANG=1055 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1055 "ProductVersion" "${VERSION}"

; A file that cannot be written stops the setup (retry or cancel); it is
; never skipped, which would leave a program of two versions.
AllowSkipFiles off

; The stock Turkish texts of these pages have spelling faults, Turkish
; letters lost among them ("bilgisayariniza", "Litfen", "şeçiniz"): the
; pages get texts of their own.
!include "MUI2.nsh"
!include "FileFunc.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_PAGE_HEADER_TEXT "Hedef Dizinin Seçimi"
!define MUI_PAGE_HEADER_SUBTEXT "$(^NameDA) programının kurulacağı dizini seçin."
!define MUI_PAGE_CUSTOMFUNCTION_SHOW DirectoryPageShow
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "$(^NameDA) kurulumu tamamlandı"
!define MUI_FINISHPAGE_TEXT "$(^NameDA) bilgisayarınıza kuruldu.$\r$\n$\r$\nKurulumu bitirmek için Bitir'e basın."
!define MUI_FINISHPAGE_RUN "$INSTDIR\dorvenya.exe"
; The page's second box puts a shortcut on the desktop; off unless ticked.
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Masaüstüne kısayol koy"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION CreateDesktopShortcut
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_HEADER_SUBTEXT "$(^NameDA) programı bilgisayarınızdan kaldırılacak."
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_HEADER_SUBTEXT "Lütfen $(^NameDA) programı bilgisayarınızdan kaldırılırken bekleyin."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Kaldırma İşlemi Tamamlandı"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "Kaldırma işlemi tamamlanamadı."
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Turkish"

; Waits until this user's program is closed: asks to close it, retry or
; cancel; a silent run cannot ask and ends. Windows keeps a running
; program's exe and DLLs from being replaced or deleted, so nothing may be
; touched before.
!macro WAIT_FOR_PROGRAM_TO_END un action
Function ${un}WaitForProgramToEnd
    Push $0
  check:
    ; SYNCHRONIZE access; a mark of another user's program is not ours to open.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNINGMARK}") p.r0'
    StrCmp $0 0 closed
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${APPNAME} şu anda açık. ${action} için programı kapatıp Yeniden Dene'ye basın; vazgeçmek için İptal'e basın." /SD IDCANCEL IDRETRY check
    SetErrorLevel 1
    IfSilent 0 +2
        SetErrorLevel 2
    Quit
  closed:
    Pop $0
FunctionEnd
!macroend
!insertmacro WAIT_FOR_PROGRAM_TO_END "" "Kuruluma devam etmek"
!insertmacro WAIT_FOR_PROGRAM_TO_END "un." "Kaldırmak"

; The folder of the installed program, if one is installed and listed: the
; folder page offers it (InstallDirRegKey), and a setup into another folder
; removes it once the new one is in place.
Var PreviousDir

Function .onInit
    SetShellVarContext current
    Call WaitForProgramToEnd
    ReadRegStr $PreviousDir HKCU "${UNINSTKEY}" "InstallLocation"
    IfFileExists "$PreviousDir\kaldir.exe" +2
        StrCpy $PreviousDir ""
FunctionEnd

; Where a copy is installed, the folder page says what picking another does.
Function DirectoryPageShow
    StrCmp $PreviousDir "" done
    FindWindow $0 "#32770" "" $HWNDPARENT
    GetDlgItem $0 $0 1006
    SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^NameDA) şu anda aşağıdaki dizinde kurulu ve orada yenilenecek. Başka bir dizin seçerseniz program oraya kurulur ve bu dizindeki kopyası kaldırılır; sayınız silinmez. Kurulumu başlatmak için Kur düğmesine basın."
  done:
FunctionEnd

Function CreateDesktopShortcut
    CreateShortcut "$DESKTOP\${APPNAME}.lnk" "$INSTDIR\dorvenya.exe" "" "$INSTDIR\dorvenya.exe" 0
    WriteRegDWORD HKCU "${UNINSTKEY}" "DesktopShortcut" 1
FunctionEnd

; The earlier copy in another folder, removed by its own uninstaller run in
; place (it removes the files it put there, its shortcut and its listing);
; the uninstaller itself, running, is deleted after it. A file that another
; program holds stops it: retry, or leave that copy with its uninstaller.
Function RemovePreviousCopy
    StrCmp $PreviousDir "" done
    StrCmp $PreviousDir $INSTDIR done
  remove:
    ClearErrors
    ExecWait '"$PreviousDir\kaldir.exe" /S _?=$PreviousDir' $0
    IfErrors failed
    StrCmp $0 0 0 failed
    Delete "$PreviousDir\kaldir.exe"
    RMDir "$PreviousDir"
    Goto done
  failed:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Önceki kurulumun bazı dosyaları silinemedi; başka bir program onları kullanıyor olabilir:$\r$\n$PreviousDir$\r$\n$\r$\nO programı kapatıp Yeniden Dene'ye basın. İptal'e basarsanız o dizin, kaldırma programıyla birlikte yerinde kalır." /SD IDCANCEL IDRETRY remove
  done:
FunctionEnd

Function un.onInit
    SetShellVarContext current
    Call un.WaitForProgramToEnd
FunctionEnd

Section
    ; Again: the program may have been started while a page was open.
    Call WaitForProgramToEnd
    !include "${INSTALLFILES}"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\kaldir.exe"
    Call RemovePreviousCopy
    CreateShortcut "$SMPROGRAMS\${APPNAME}.lnk" "$INSTDIR\dorvenya.exe" "" "$INSTDIR\dorvenya.exe" 0

    WriteRegStr HKCU "${UNINSTKEY}" "DisplayName" "${APPNAME}"
    WriteRegStr HKCU "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\dorvenya.exe,0"
    WriteRegStr HKCU "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTKEY}" "Publisher" "Orvelan"
    WriteRegStr HKCU "${UNINSTKEY}" "URLInfoAbout" "https://orvelan.example"
    WriteRegStr HKCU "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTKEY}" "UninstallString" '"$INSTDIR\kaldir.exe"'
    WriteRegStr HKCU "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\kaldir.exe" /S'
    ; The size Apps & features shows, in KB, and the day of this setup.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTKEY}" "EstimatedSize" $0
    ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
    WriteRegStr HKCU "${UNINSTKEY}" "InstallDate" "$2$1$0"
    WriteRegDWORD HKCU "${UNINSTKEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTKEY}" "NoRepair" 1
SectionEnd

; One of the program's files, deleted; $R0 becomes 1 if it is still there.
!macro ProgramFile path
    Delete "$INSTDIR\${path}"
    IfFileExists "$INSTDIR\${path}" 0 +2
        StrCpy $R0 1
!macroend

; Removes what the installer put there, file by file. The count file is the
; user's: it is never in the program's folder, and stays. While any file of
; the program is left (another program holds it), the uninstaller, its
; listing and the shortcut stay, so that it can be run again.
Section "Uninstall"
    Call un.WaitForProgramToEnd
  remove:
    StrCpy $R0 0
    !include "${FILES}"
    StrCmp $R0 0 removed
    MessageBox MB_RETRYCANCEL|MB_ICONSTOP "Programın bazı dosyaları silinemedi; başka bir program onları kullanıyor olabilir:$\r$\n$INSTDIR$\r$\n$\r$\nO programı kapatıp Yeniden Dene'ye basın. İptal'e basarsanız kaldırma programı yerinde kalır; onu daha sonra yeniden çalıştırabilirsiniz." /SD IDCANCEL IDRETRY remove
    SetErrorLevel 2
    Abort
  removed:
    RMDir "$INSTDIR\platforms"
    RMDir "$INSTDIR\styles"
    RMDir "$INSTDIR\imageformats"
    Delete "$SMPROGRAMS\${APPNAME}.lnk"
    ; The desktop's shortcut only if this setup put it there.
    ReadRegDWORD $0 HKCU "${UNINSTKEY}" "DesktopShortcut"
    StrCmp $0 1 0 +2
        Delete "$DESKTOP\${APPNAME}.lnk"
    Delete "$INSTDIR\kaldir.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTKEY}"
SectionEnd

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
; never skipped, which would leave a program of two versions. The stock text
; names buttons of its own.
AllowSkipFiles off
!define FILEERROR "Şu dosya yazılamadı; başka bir program onu kullanıyor olabilir:$\r$\n$0$\r$\n$\r$\nO programı kapatıp yeniden deneyin. Vazgeçerseniz program eksik kalabilir; kurulumu daha sonra yeniden çalıştırın."
FileErrorText "${FILEERROR}" "${FILEERROR}"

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

; The boxes' buttons are Windows' own, captioned in Windows' language:
; their texts say what to do, never which button to press.

; Waits until this user's program is closed: asks to close it, retry or
; cancel; a silent run cannot ask and ends. Windows keeps a running
; program's exe and DLLs from being replaced or deleted, so nothing may be
; touched before.
!macro WAIT_FOR_PROGRAM_TO_END un action work
Function ${un}WaitForProgramToEnd
    Push $0
  check:
    ; SYNCHRONIZE access; a mark of another user's program is not ours to open.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNINGMARK}") p.r0'
    StrCmp $0 0 closed
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${APPNAME} şu anda açık. ${action} için programı kapatıp yeniden deneyin; vazgeçmek için ${work} durdurun." /SD IDCANCEL IDRETRY check
    SetErrorLevel 1
    IfSilent 0 +2
        SetErrorLevel 2
    Quit
  closed:
    Pop $0
FunctionEnd
!macroend
!insertmacro WAIT_FOR_PROGRAM_TO_END "" "Kuruluma devam etmek" "kurulumu"
!insertmacro WAIT_FOR_PROGRAM_TO_END "un." "Kaldırmak" "kaldırmayı"

; One folder has many spellings: short names, "." and ".." parts, doubled
; or trailing separators, another case, a link to it. The setup and the
; uninstaller compare folders as Windows resolves them, never as text.

; A folder's path as Windows resolves it: absolute, one backslash between
; parts, no "." or ".." part and no trailing separator, the drive letter a
; capital; where the folder exists, its path as the file system keeps it,
; in its case, short names long and links followed.
Function CanonicalFolder
    Exch $0
    Push $1
    Push $2
    Push $3
    System::Call 'kernel32::GetFullPathNameW(w r0, i ${NSIS_MAX_STRLEN}, w .r1, p 0) i .r2'
    IntCmp $2 0 done done
    IntCmp $2 ${NSIS_MAX_STRLEN} done 0 done
    StrCpy $0 $1
    System::Call 'kernel32::CreateFileW(w r0, i 0x80, i 7, p 0, i 3, i 0x02000000, p 0) p .r3'
    IntCmp $3 -1 long
    System::Call 'kernel32::GetFinalPathNameByHandleW(p r3, w .r1, i ${NSIS_MAX_STRLEN}, i 0) i .r2'
    System::Call 'kernel32::CloseHandle(p r3)'
    IntCmp $2 0 long long
    IntCmp $2 ${NSIS_MAX_STRLEN} long 0 long
    ; "\\?\C:\..." or "\\?\UNC\server\share\..."
    StrCpy $3 $1 8
    StrCmp $3 "\\?\UNC\" 0 drive_path
    StrCpy $0 $1 "" 8
    StrCpy $0 "\\$0"
    Goto trim
  drive_path:
    StrCpy $3 $1 4
    StrCmp $3 "\\?\" 0 long
    StrCpy $0 $1 "" 4
    Goto trim
  long:
    ; Where the file system gives no such path: short names made long.
    System::Call 'kernel32::GetLongPathNameW(w r0, w .r1, i ${NSIS_MAX_STRLEN}) i .r2'
    IntCmp $2 0 trim trim
    IntCmp $2 ${NSIS_MAX_STRLEN} trim 0 trim
    StrCpy $0 $1
  trim:
    StrCpy $1 $0 1 -1
    StrCmp $1 "\" 0 drive
    StrLen $2 $0
    IntCmp $2 3 drive drive
    StrCpy $0 $0 -1
    Goto trim
  drive:
    StrCpy $1 $0 1 1
    StrCmp $1 ":" 0 done
    StrCpy $1 $0 1
    System::Call 'user32::CharUpperW(w r1 r1)'
    StrCpy $2 $0 "" 1
    StrCpy $0 "$1$2"
  done:
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd

!macro FOLDER_FUNCTIONS un
; What every path to a folder shares: its volume's serial number and its
; file id; empty where they cannot be read.
Function ${un}FolderId
    Exch $0
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    StrCpy $1 $0
    StrCpy $0 ""
    ; No access to the content: reading the attributes is enough.
    System::Call 'kernel32::CreateFileW(w r1, i 0x80, i 7, p 0, i 3, i 0x02000000, p 0) p .r1'
    IntCmp $1 -1 done
    System::Alloc 52
    Pop $5
    ; FILE_ID_INFO: the serial and a 128-bit id, unique on every file system.
    System::Call 'kernel32::GetFileInformationByHandleEx(p r1, i 18, p r5, i 24) i .r2'
    IntCmp $2 0 short
    System::Call '*$5(l .r2, l .r3, l .r4)'
    Goto read
  short:
    ; BY_HANDLE_FILE_INFORMATION: the serial and a 64-bit index.
    System::Call 'kernel32::GetFileInformationByHandle(p r1, p r5) i .r2'
    IntCmp $2 0 close
    System::Call '*$5(i, i, i, i, i, i, i, i .r2, i, i, i, i .r3, i .r4)'
  read:
    ; A file system that gives no id gives 0.
    StrCmp "$3$4" "00" close
    StrCpy $0 "$2:$3:$4"
  close:
    System::Free $5
    System::Call 'kernel32::CloseHandle(p r1)'
  done:
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd

; Whether two existing paths name one folder: "same"; "other" where both
; ids are read and differ and a file made in the first does not show in the
; second; else "unknown". Only "other" lets anything there be removed.
; Push the first path, then the second; pop the answer.
Function ${un}SameFolder
    Exch $1
    Exch
    Exch $0
    Push $2
    Push $3
    Push $4
    Push $5
    Push $0
    Call ${un}FolderId
    Pop $2
    Push $1
    Call ${un}FolderId
    Pop $3
    StrCmp $2 "" look
    StrCmp $2 $3 0 look
    StrCpy $0 same
    Goto done
  look:
    ; A new file of a name no one else uses, gone when its handle closes.
    System::Call 'kernel32::GetCurrentProcessId() i .r4'
    System::Call 'kernel32::GetTickCount() i .r5'
    StrCpy $5 "~dorvenya-kurulum-$4-$5.tmp"
    ; GENERIC_WRITE and DELETE, CREATE_NEW, hidden, deleted on close.
    System::Call 'kernel32::CreateFileW(w "$0\$5", i 0x40010000, i 7, p 0, i 1, i 0x04000002, p 0) p .r4'
    StrCpy $0 unknown
    IntCmp $4 -1 done
    IfFileExists "$1\$5" 0 +3
        StrCpy $0 same
        Goto close
    StrCmp $2 "" close
    StrCmp $3 "" close
    StrCpy $0 other
  close:
    System::Call 'kernel32::CloseHandle(p r4)'
  done:
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Exch
    Pop $1
    Exch $0
FunctionEnd
!macroend
!insertmacro FOLDER_FUNCTIONS ""
!insertmacro FOLDER_FUNCTIONS "un."

; A /D= folder written with forward slashes, which Windows reads as
; backslashes: NSIS takes it for no folder at all and would install where it
; was not asked to. Read from the command line as NSIS reads /D=: past the
; program's own name, the rest after " /D=".
Function FolderWithForwardSlashes
    Push $0
    Push $1
    Push $2
    Push $3
    System::Call 'kernel32::GetCommandLineW() w .r0'
    StrCpy $2 " "
    StrCpy $1 $0 1
    StrCmp $1 '"' 0 name
    StrCpy $2 '"'
    StrCpy $0 $0 "" 1
  name:
    StrCpy $1 $0 1
    StrCmp $1 "" done
    StrCpy $0 $0 "" 1
    StrCmp $1 $2 0 name
    StrCpy $0 " $0"
  find:
    StrCpy $1 $0 4
    StrCmpS $1 " /D=" found
    StrCpy $0 $0 "" 1
    StrCmp $0 "" done find
  found:
    StrCpy $0 $0 "" 4
    StrCpy $2 ""
    StrCpy $3 ""
  slash:
    StrCpy $1 $0 1
    StrCmp $1 "" rooted
    StrCpy $0 $0 "" 1
    StrCmp $1 "/" 0 +3
        StrCpy $1 "\"
        StrCpy $2 1
    StrCpy $3 "$3$1"
    Goto slash
  rooted:
    StrCmp $2 1 0 done
    ; A folder on a drive or a share, not a drive's root.
    StrLen $1 $3
    IntCmp $1 3 done done
    StrCpy $1 $3 2 1
    StrCmp $1 ":\" take
    StrCpy $1 $3 2
    StrCmp $1 "\\" take done
  take:
    StrCpy $INSTDIR $3
  done:
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; The folder of the installed program, if one is installed and listed: the
; folder page offers it (InstallDirRegKey), and a setup into another folder
; removes it once the new one is in place.
Var PreviousDir

Function .onInit
    SetShellVarContext current
    Call WaitForProgramToEnd
    Call FolderWithForwardSlashes
    ReadRegStr $PreviousDir HKCU "${UNINSTKEY}" "InstallLocation"
    IfFileExists "$PreviousDir\kaldir.exe" listed
    StrCpy $PreviousDir ""
    Goto done
  listed:
    Push $PreviousDir
    Call CanonicalFolder
    Pop $PreviousDir
  done:
FunctionEnd

; The folder to install into, in one spelling: the installed one's where it
; is the same folder, however the setup was given it; else the given one,
; resolved before anything is made (a ".." part never makes a folder). The
; earlier copy stays for RemovePreviousCopy only where its folder is proved
; to be another.
Function ChooseInstallFolder
    Push $0
    Push $INSTDIR
    Call CanonicalFolder
    Pop $INSTDIR
    CreateDirectory "$INSTDIR"
    ; Existing now, it has the file system's own path.
    Push $INSTDIR
    Call CanonicalFolder
    Pop $INSTDIR
    StrCmp $PreviousDir "" done
    Push $INSTDIR
    Push $PreviousDir
    Call SameFolder
    Pop $0
    StrCmp $0 other done
    StrCmp $0 same 0 +2
        StrCpy $INSTDIR $PreviousDir
    StrCpy $PreviousDir ""
  done:
    Pop $0
FunctionEnd

; Where a copy is installed, the folder page says what picking another does;
; where the page offers another folder (/D=), it names the installed one.
Function DirectoryPageShow
    StrCmp $PreviousDir "" done
    FindWindow $0 "#32770" "" $HWNDPARENT
    GetDlgItem $0 $0 1006
    Push $INSTDIR
    Call CanonicalFolder
    Pop $1
    StrCmp $1 $PreviousDir here
    Push $INSTDIR
    Call FolderId
    Pop $1
    StrCmp $1 "" elsewhere
    Push $PreviousDir
    Call FolderId
    Pop $2
    StrCmp $1 $2 here elsewhere
  here:
    SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^NameDA) şu anda aşağıdaki dizinde kurulu ve orada yenilenecek. Başka bir dizin seçerseniz program oraya kurulur ve bu dizindeki kopyası kaldırılır; sayınız silinmez. Kurulumu başlatmak için Kur düğmesine basın."
    Goto done
  elsewhere:
    SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^NameDA) şu anda $PreviousDir dizininde kurulu. Program aşağıdaki dizine kurulacak ve o dizindeki kopyası kaldırılacak; sayınız silinmez. Kurulumu başlatmak için Kur düğmesine basın."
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
  remove:
    ClearErrors
    ExecWait '"$PreviousDir\kaldir.exe" /S _?=$PreviousDir' $0
    IfErrors failed
    StrCmp $0 0 0 failed
    Delete "$PreviousDir\kaldir.exe"
    RMDir "$PreviousDir"
    Goto done
  failed:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Önceki kurulumun bazı dosyaları silinemedi; başka bir program onları kullanıyor olabilir:$\r$\n$PreviousDir$\r$\n$\r$\nO programı kapatıp yeniden deneyin. Vazgeçerseniz o dizin, kaldırma programıyla birlikte yerinde kalır." /SD IDCANCEL IDRETRY remove
  done:
FunctionEnd

Function un.onInit
    SetShellVarContext current
    Call un.WaitForProgramToEnd
FunctionEnd

Section
    ; Again: the program may have been started while a page was open.
    Call WaitForProgramToEnd
    Call ChooseInstallFolder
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
    ; The listing and the shortcuts are another copy's where the listing
    ; names another folder: this one's removal was given up during a setup
    ; elsewhere, and the program listed now stays listed.
    StrCpy $R1 1
    ReadRegStr $0 HKCU "${UNINSTKEY}" "InstallLocation"
    StrCmp $0 "" remove
    Push $INSTDIR
    Push $0
    Call un.SameFolder
    Pop $0
    StrCmp $0 other 0 remove
        StrCpy $R1 0
  remove:
    StrCpy $R0 0
    !include "${FILES}"
    StrCmp $R0 0 removed
    MessageBox MB_RETRYCANCEL|MB_ICONSTOP "Programın bazı dosyaları silinemedi; başka bir program onları kullanıyor olabilir:$\r$\n$INSTDIR$\r$\n$\r$\nO programı kapatıp yeniden deneyin. Vazgeçerseniz kaldırma programı yerinde kalır; onu daha sonra yeniden çalıştırabilirsiniz." /SD IDCANCEL IDRETRY remove
    SetErrorLevel 2
    Abort
  removed:
    RMDir "$INSTDIR\platforms"
    RMDir "$INSTDIR\styles"
    RMDir "$INSTDIR\imageformats"
    Delete "$INSTDIR\kaldir.exe"
    RMDir "$INSTDIR"
    StrCmp $R1 1 0 done
    Delete "$SMPROGRAMS\${APPNAME}.lnk"
    ; The desktop's shortcut only if this setup put it there.
    ReadRegDWORD $0 HKCU "${UNINSTKEY}" "DesktopShortcut"
    StrCmp $0 1 0 +2
        Delete "$DESKTOP\${APPNAME}.lnk"
    DeleteRegKey HKCU "${UNINSTKEY}"
  done:
SectionEnd

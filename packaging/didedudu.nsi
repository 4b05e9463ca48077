; The DideduDU installer for 64-bit Windows. scripts/package.sh runs
;   makensis -DVERSION=1.3.0 -DEXE=... -DREADME=... -DICON=... -DOUTFILE=...
; Installs for all users under Program Files; the optional start at logon
; and the settings belong to the user who runs it (HKCU).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!ifndef VERSION
  !error "define VERSION with -DVERSION=..."
!endif
!ifndef EXE
  !error "define EXE with -DEXE=..."
!endif
!ifndef README
  !error "define README with -DREADME=..."
!endif
!ifndef ICON
  !error "define ICON with -DICON=..."
!endif
!ifndef OUTFILE
  !error "define OUTFILE with -DOUTFILE=..."
!endif

!define APP "DideduDU"
!define PUBLISHER "DideduDU developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; The key the program keeps its settings in.
!define SETTINGS_KEY "Software\Orlith EQ Proxy"
; The program's hidden main window (string table: IDS_CLASS_NAME and
; IDS_APP_TITLE) and its Exit command (IDM_EXIT), through which a running
; copy is asked to save its settings and quit.
!define MAIN_WINDOW_CLASS "DIDEDUDU"
!define MAIN_WINDOW_TITLE "didedudu"
!define IDM_EXIT 105

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
BrandingText "${APP} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${APP}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
; The last page offers to start the program (ticked) and the read-me.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "&Start ${APP}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the &read-me"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Started through the shell rather than as a child of this elevated
; installer: the program runs as the player, so its settings go to the
; player's own HKCU (an administrator who elevated it would otherwise get
; them).
Function StartProgram
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\didedudu.exe"'
FunctionEnd

; CLOSE_RUNNING: a running DideduDU holds didedudu.exe open. The player is
; asked first (a silent run goes ahead); the program then gets its own Exit
; command, so that it saves the settings as on a normal exit, and the file
; is deleted once the process has let go of it.
!macro CLOSE_RUNNING
  FindWindow $0 "${MAIN_WINDOW_CLASS}" "${MAIN_WINDOW_TITLE}"
  ${If} $0 <> 0
    MessageBox MB_OKCANCEL|MB_ICONINFORMATION \
      "${APP} is running. Choose OK to close it and go on." \
      /SD IDOK IDOK +2
    Abort
    DetailPrint "Closing the running ${APP}"
    SendMessage $0 ${WM_COMMAND} ${IDM_EXIT} 0 /TIMEOUT=5000
  ${EndIf}
  ; The window goes before the process ends; up to 10 s for the file.
  StrCpy $1 0
  ${Do}
    ClearErrors
    Delete "$INSTDIR\didedudu.exe"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
    ${If} $1 >= 50
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "$INSTDIR\didedudu.exe is in use. Close ${APP} and choose Retry." \
        /SD IDCANCEL IDRETRY +2
      Abort "$INSTDIR\didedudu.exe is in use"
      StrCpy $1 0
    ${EndIf}
    Sleep 200
  ${Loop}
!macroend

Section "${APP} (required)" SecProgram
  SectionIn RO
  SetShellVarContext all
  !insertmacro CLOSE_RUNNING
  SetOutPath "$INSTDIR"
  File "/oname=didedudu.exe" "${EXE}"
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\didedudu.exe" \
    "" "$INSTDIR\didedudu.exe" 0 SW_SHOWNORMAL "" "MUD equipment proxy"
  ; Only the section below puts it back: a reinstall without the box
  ; ticked turns the start at logon off.
  DeleteRegValue HKCU "${RUN_KEY}" "${APP}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\didedudu.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" \
    '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Start ${APP} when Windows starts" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "${APP}" '"$INSTDIR\didedudu.exe"'
SectionEnd

Section "un.${APP}" UnSecProgram
  SectionIn RO
  SetShellVarContext all
  !insertmacro CLOSE_RUNNING
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${APP}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; Off unless ticked, and so kept by a silent uninstall: a reinstall finds
; the player's port, command words and game server as they were.
Section /o "un.Remove my settings" UnSecSettings
  DeleteRegKey HKCU "${SETTINGS_KEY}"
SectionEnd

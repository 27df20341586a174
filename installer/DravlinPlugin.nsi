; Setup program for the Vistrel Plugin: copies DravlinPlugin.dll and Sentrik.dll, lets the plug-in
; register itself and enters the product in the list of installed programs.
;
; makensis -DPLUGIN_DLL=<path> -DSENTRIK_DLL=<path> -DOUTFILE=<setup.exe> [-DVERSION=x.y.z] DravlinPlugin.nsi
;
; Exit codes: 0 done, 1 cancelled, 2 failed (a machine key or the plug-in's registration could not be
; written; the message also goes to standard error so that a silent run can be diagnosed).

Unicode true
SetCompressor /SOLID lzma

!ifndef PLUGIN_DLL | SENTRIK_DLL | OUTFILE
  !error "PLUGIN_DLL, SENTRIK_DLL and OUTFILE must be defined"
!endif
!ifndef VERSION
  !define VERSION "1.0.0"
!endif

!define PRODUCT     "Vistrel Plugin"
!define PUBLISHER   "Orbanek"
!define UNINST_KEY  "Software\Microsoft\Windows\CurrentVersion\Uninstall\DravlinPlugin"
!define CLSID       "{98087140-3C14-4A0F-98A8-A72535960ED8}"
!define UIPLUGINS   "SOFTWARE\Microsoft\MediaPlayer\UIPlugins"

!include "FileFunc.nsh"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
; A second run goes to where the first one put the files, so there is only ever one copy.
InstallDirRegKey HKLM "${UNINST_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var Registered
Var Upgrade

!include "LogicLib.nsh"

; Standard error is the only channel a silent run has; a GUI run without one just skips it.
!macro WriteStdErr TEXT
  Push $0
  Push $1
  Push $2
  System::Call 'kernel32::GetStdHandle(i -12) p .r0'
  ${If} $0 P<> 0
  ${AndIf} $0 P<> -1
    StrCpy $1 "${TEXT}$\r$\n"
    StrLen $2 $1
    System::Call 'kernel32::WriteFile(p r0, m r1, i r2, *i 0, p 0)'
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
!macroend

!macro Fail TEXT ROLLBACK
  DetailPrint "${TEXT}"
  !insertmacro WriteStdErr "${TEXT}"
  MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
  Call ${ROLLBACK}
  SetErrorLevel 2
  Quit
!macroend

Function RollBack
  ; Leave nothing behind that points at a half-done installation.
  ${If} $Registered == 1
    UnRegDLL "$INSTDIR\DravlinPlugin.dll"
  ${EndIf}
  Delete "$INSTDIR\DravlinPlugin.dll"
  Delete "$INSTDIR\Sentrik.dll"
  Delete "$INSTDIR\uninstall.exe"
  DeleteRegKey HKLM "${UNINST_KEY}"
  ; A folder that is the current directory cannot be removed.
  SetOutPath "$TEMP"
  RMDir "$INSTDIR"
FunctionEnd

; Files that could not be written leave an earlier installation in the same folder as it was.
Function RollBackFiles
  ${If} $Upgrade != 1
    Delete "$INSTDIR\DravlinPlugin.dll"
    Delete "$INSTDIR\Sentrik.dll"
    SetOutPath "$TEMP"
    RMDir "$INSTDIR"
  ${EndIf}
FunctionEnd

Function un.NoRollBack
FunctionEnd

Section "Vistrel Plugin" SecMain
  SectionIn RO
  StrCpy $Registered 0

  ; An earlier installation in another folder is removed first; two copies would share one class.
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  StrCpy $Upgrade 0
  ${If} $0 == $INSTDIR
    StrCpy $Upgrade 1
  ${EndIf}
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing the earlier installation in $0"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  ; A silent run skips a file it cannot write and only raises the error flag.
  SetOutPath "$INSTDIR"
  ClearErrors
  File "/oname=DravlinPlugin.dll" "${PLUGIN_DLL}"
  File "/oname=Sentrik.dll" "${SENTRIK_DLL}"
  ${If} ${Errors}
    !insertmacro Fail "Setup could not write its files into $INSTDIR. A running player or host may be using DravlinPlugin.dll or Sentrik.dll; close it and run setup again." RollBackFiles
  ${EndIf}

  ClearErrors
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${If} ${Errors}
    !insertmacro Fail "Setup could not write $INSTDIR\uninstall.exe." RollBack
  ${EndIf}

  ; The uninstall entry goes first: once the plug-in is registered, players may load it at once,
  ; and by then there must be a way to remove it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ClearErrors
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  ${If} ${Errors}
    !insertmacro Fail "Setup could not write the machine key HKLM\${UNINST_KEY}. Run it as an administrator." RollBack
  ${EndIf}

  ; The plug-in writes its own keys and tells running players; the setup never writes them itself.
  ClearErrors
  StrCpy $Registered 1
  RegDLL "$INSTDIR\DravlinPlugin.dll"
  ${If} ${Errors}
    !insertmacro Fail "Setup could not register $INSTDIR\DravlinPlugin.dll (HKCR\CLSID\${CLSID} and HKLM\${UIPLUGINS}\${CLSID}). Run it as an administrator." RollBack
  ${EndIf}
SectionEnd

Section "Uninstall"
  ${If} ${FileExists} "$INSTDIR\DravlinPlugin.dll"
    ClearErrors
    UnRegDLL "$INSTDIR\DravlinPlugin.dll"
    ${If} ${Errors}
      ; Keep the files, so that a second attempt can still unregister.
      !insertmacro Fail "Uninstall could not unregister $INSTDIR\DravlinPlugin.dll. Run it as an administrator." un.NoRollBack
    ${EndIf}
  ${Else}
    ; Without the DLL its own unregistration cannot run; remove the keys it wrote, but only if they
    ; still point here and not at a registration made from elsewhere.
    ReadRegStr $0 HKCR "CLSID\${CLSID}\InprocServer32" ""
    ${If} $0 == "$INSTDIR\DravlinPlugin.dll"
      DeleteRegKey HKCR "CLSID\${CLSID}"
      DeleteRegKey HKLM "${UIPLUGINS}\${CLSID}"
    ${EndIf}
  ${EndIf}

  Delete /REBOOTOK "$INSTDIR\DravlinPlugin.dll"
  Delete /REBOOTOK "$INSTDIR\Sentrik.dll"
  Delete "$INSTDIR\uninstall.exe"
  ; Not recursive: whatever the user put into the folder stays, and so does the folder then.
  RMDir /REBOOTOK "$INSTDIR"

  DeleteRegKey HKLM "${UNINST_KEY}"
  ClearErrors
  ReadRegStr $0 HKLM "${UNINST_KEY}" "DisplayName"
  ${IfNot} ${Errors}
    !insertmacro Fail "Uninstall could not remove the machine key HKLM\${UNINST_KEY}. Run it as an administrator." un.NoRollBack
  ${EndIf}
SectionEnd

; Setup program for the Vistrel Plugin: copies DravlinPlugin.dll and Sentrik.dll, lets the plug-in
; register itself and enters the product in the list of installed programs.
;
; On 64-bit Windows the 32-bit files go into the 32-bit program folder as everywhere, and the x64
; DravlinPlugin.dll, Sentrik.dll and SentrikPartner.exe into the same folder under the 64-bit program
; folder (or, for a folder outside the 32-bit program folder, into its subfolder x64), which is where
; the 32-bit Sentrik.dll looks for its partner. Each plug-in registers itself in its own registry view:
; the 32-bit one inside this 32-bit process, the x64 one through the system's 64-bit regsvr32. The
; uninstall entry stays in the 32-bit view, where a 32-bit setup writes it.
;
; On ARM64 Windows the 32-bit files are installed and registered as on x64. The x64 files go in only
; where the system runs x64 code (Windows 11), and the x64 plug-in stays unregistered there: the
; system's 64-bit regsvr32 and the 64-bit player are ARM64 programs, which load no x64 DLL.
; A test build (-DTEST_MACHINE) also takes /TESTMACHINE=ARM64, ARM64X64 or ARM64GUESTFAILS, which
; makes its setup and uninstaller take the machine for an ARM64 one and imitates the system's answer
; about x64 code there (not supported, supported, the question failing), so that tests on an x64
; machine follow the ARM64 branch. The shipped setup has no such switch.
;
; makensis -DFILES=<ReleaseFiles.nsh> -DPACKED=<folder laid out as dist/> -DOUTFILE=<setup.exe>
;          -DVERSION=x.y.z -DCOPYRIGHT=<text> [-DTEST_MACHINE] DravlinPlugin.nsi
; (installer/makensis.sh, with the project's version and copyright). FILES, written by the build from
; the release manifest, lists the files: ForEachInstDirFile and ForEachX64DirFile (NAME),
; ForEachSdkFile (FOLDER below sdk\, NAME) and ForEachSdkFolder (FOLDER, deepest first).
;
; The Sentrik SDK is an optional component, off unless chosen on the components page or, in a
; silent run, asked for with /SDK (setup.exe /S /SDK [/D=...]); it goes into $INSTDIR\sdk.
;
; Exit codes: 0 done, 1 cancelled, 2 failed (a machine key or the plug-in's registration could not be
; written; the message also goes to standard error so that a silent run can be diagnosed).

Unicode true
SetCompressor /SOLID lzma

!ifndef FILES | PACKED | OUTFILE
  !error "FILES, PACKED and OUTFILE must be defined"
!endif
!include "${FILES}"
!ifndef VERSION | COPYRIGHT
  !error "VERSION (x.y.z) and COPYRIGHT must be defined"
!endif

; SIGN_UNINSTALLER: a signed build's signing script, run as SCRIPT IN OUT on the uninstaller before it
; is packed.
!ifdef SIGN_UNINSTALLER
  !uninstfinalize '"${SIGN_UNINSTALLER}" "%1" "%1"' = 0
!endif

!define PRODUCT     "Vistrel Plugin"
!define PUBLISHER   "Orbanek"
!define UNINST_KEY  "Software\Microsoft\Windows\CurrentVersion\Uninstall\DravlinPlugin"
!define CLSID       "{98087140-3C14-4A0F-98A8-A72535960ED8}"
!define UIPLUGINS   "SOFTWARE\Microsoft\MediaPlayer\UIPlugins"
!define PARTNER     "SentrikPartner.exe"
; The 64-bit regsvr32 as a 32-bit process reaches it: System32 itself is redirected for it.
!define REGSVR64    "$WINDIR\SysNative\regsvr32.exe"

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

; The same names and version as in the version resources of the files it installs.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}.0"
VIAddVersionKey "FileVersion" "${VERSION}.0"
VIAddVersionKey "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey "InternalName" "DravlinPlugin-setup"
VIAddVersionKey "OriginalFilename" "DravlinPlugin-${VERSION}-setup.exe"

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var Registered
Var Registered64
Var Upgrade
Var X64Dir   ; where the x64 files go; empty where no x64 code runs
Var Machine  ; the native machine: x86, amd64 or arm64
Var X64Code  ; 1 where x64 programs run (x64 Windows, ARM64 Windows 11)

!include "LogicLib.nsh"
!include "x64.nsh"
!include "Sections.nsh"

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

; $Machine and $X64Code as the system reports them. IsWow64Process2 (Windows 10 and later) names
; the native machine; before it IsWow64Process can only tell 64-bit Windows, which was x64 then.
; Whether x64 code runs: GetMachineTypeAttributes(AMD64) where the system has it (Windows 11), else
; x64 Windows, and on ARM64 IsWow64GuestMachineSupported. The 32-bit Sentrik.dll asks the same.
!macro FindMachineFunction PREFIX
Function ${PREFIX}FindMachine
  Push $0
  Push $1
  Push $2
  StrCpy $Machine "x86"
  StrCpy $X64Code 0
  StrCpy $1 0
  System::Call 'kernel32::IsWow64Process2(p -1, *i 0r0, *i 0r1) i .r2'
  ${If} $2 == "error"
    System::Call 'kernel32::IsWow64Process(p -1, *i 0r1) i .r2'
    ${If} $2 <> 0
    ${AndIf} $1 <> 0
      StrCpy $1 0x8664
    ${EndIf}
  ${EndIf}
  ${If} $1 = 0x8664      ; IMAGE_FILE_MACHINE_AMD64
    StrCpy $Machine "amd64"
  ${ElseIf} $1 = 0xAA64  ; IMAGE_FILE_MACHINE_ARM64
    StrCpy $Machine "arm64"
  ${EndIf}
!ifdef TEST_MACHINE
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/TESTMACHINE=" $2
  ${IfNot} ${Errors}
    ${If} $2 == "ARM64"
    ${OrIf} $2 == "ARM64X64"
    ${OrIf} $2 == "ARM64GUESTFAILS"
      StrCpy $Machine "arm64"
      StrCpy $1 $2
    ${EndIf}
  ${EndIf}
!endif
  ; GetMachineTypeAttributes (Windows 11) answers whether x64 code runs in user mode itself; where
  ; it is missing or fails, the native machine and IsWow64GuestMachineSupported answer.
  StrCpy $2 "error"
  ${If} $Machine != "x86"
  ${AndIf} $1 != "imitated"
  ${AndIf} $1 != "imitated x64"
    StrCpy $0 0
    System::Call 'kernel32::GetMachineTypeAttributes(i 0x8664, *i 0r0) i .r2'
  ${EndIf}
  ${If} $2 == 0
    IntOp $X64Code $0 & 1
  ${ElseIf} $Machine == "amd64"
    StrCpy $X64Code 1
  ${ElseIf} $Machine == "arm64"
    ; $2: the HRESULT of IsWow64GuestMachineSupported, $0: whether x64 code runs.
    StrCpy $0 0
!ifdef TEST_MACHINE
    ${If} $1 == "ARM64"
      StrCpy $2 0
    ${ElseIf} $1 == "ARM64X64"
      StrCpy $2 0
      StrCpy $0 1
    ${ElseIf} $1 == "ARM64GUESTFAILS"
      StrCpy $2 0x80004005 ; E_FAIL
      StrCpy $0 1
    ${Else}
!endif
      System::Call 'kernel32::IsWow64GuestMachineSupported(i 0x8664, *i 0r0) i .r2'
!ifdef TEST_MACHINE
    ${EndIf}
!endif
    ${If} $2 == 0
    ${AndIf} $0 <> 0
      StrCpy $X64Code 1
    ${EndIf}
  ${EndIf}
  DetailPrint "Native machine: $Machine, x64 code runs: $X64Code"
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro FindMachineFunction ""
!insertmacro FindMachineFunction "un."

; $X64Dir for $INSTDIR: the same place under the 64-bit program folder when $INSTDIR lies in the
; 32-bit one, else $INSTDIR\x64. The 32-bit Sentrik.dll finds its partner by the same two rules.
!macro FindX64DirFunction PREFIX
Function ${PREFIX}FindX64Dir
  StrCpy $X64Dir ""
  Call ${PREFIX}FindMachine
  ${If} $X64Code != 1
    Return
  ${EndIf}
  Push $0
  Push $1
  Push $2
  Push $3
  StrCpy $X64Dir "$INSTDIR\x64"
  ReadEnvStr $0 "ProgramFiles(x86)"
  ReadEnvStr $1 "ProgramW6432"
  ${If} $0 != ""
  ${AndIf} $1 != ""
    StrLen $2 "$0\"
    StrCpy $3 "$INSTDIR" $2
    ; StrCmp ignores case, as the file system does.
    ${If} $3 == "$0\"
      StrCpy $3 "$INSTDIR" "" $2
      StrCpy $X64Dir "$1\$3"
    ${EndIf}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro FindX64DirFunction ""
!insertmacro FindX64DirFunction "un."

; Runs the 64-bit regsvr32 silently on $X64Dir\DravlinPlugin.dll; FLAGS "" registers, "/u" unregisters.
; Sets the error flag when it could not run or the DLL's own entry point failed.
!macro RegSvr64Function PREFIX
Function ${PREFIX}RegSvr64
  Exch $0
  Push $1
  ClearErrors
  ExecWait '"${REGSVR64}" /s $0 "$X64Dir\DravlinPlugin.dll"' $1
  ${IfNot} ${Errors}
  ${AndIf} $1 != 0
    SetErrors
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro RegSvr64Function ""
!insertmacro RegSvr64Function "un."

!macro InstallInstDirFile NAME
  File "/oname=${NAME}" "${PACKED}/${NAME}"
!macroend
!macro InstallX64DirFile NAME
  File "/oname=${NAME}" "${PACKED}/x64/${NAME}"
!macroend
!macro DeleteInstDirFile NAME
  Delete "$INSTDIR\${NAME}"
!macroend
!macro DeleteX64DirFile NAME
  Delete "$X64Dir\${NAME}"
!macroend
!macro DeleteInstDirFileAtReboot NAME
  Delete /REBOOTOK "$INSTDIR\${NAME}"
!macroend
!macro DeleteX64DirFileAtReboot NAME
  Delete /REBOOTOK "$X64Dir\${NAME}"
!macroend

Function RollBack
  ; Leave nothing behind that points at a half-done installation.
  ${If} $Registered64 == 1
    Push "/u"
    Call RegSvr64
  ${EndIf}
  ${If} $Registered == 1
    UnRegDLL "$INSTDIR\DravlinPlugin.dll"
  ${EndIf}
  ; A folder that is the current directory cannot be removed.
  SetOutPath "$TEMP"
  ${If} $X64Dir != ""
    !insertmacro ForEachX64DirFile DeleteX64DirFile
    RMDir "$X64Dir"
  ${EndIf}
  !insertmacro ForEachInstDirFile DeleteInstDirFile
  Delete "$INSTDIR\uninstall.exe"
  DeleteRegKey HKLM "${UNINST_KEY}"
  RMDir "$INSTDIR"
FunctionEnd

; Files that could not be written leave an earlier installation in the same folder as it was.
Function RollBackFiles
  ${If} $Upgrade != 1
    SetOutPath "$TEMP"
    ${If} $X64Dir != ""
      !insertmacro ForEachX64DirFile DeleteX64DirFile
      RMDir "$X64Dir"
    ${EndIf}
    !insertmacro ForEachInstDirFile DeleteInstDirFile
    RMDir "$INSTDIR"
  ${EndIf}
FunctionEnd

Function un.NoRollBack
FunctionEnd

; Posts WM_QUIT to every thread of the process whose id is on the stack: a partner that gets it
; removes its hook and ends, where one killed would leave its hook behind under Wine.
Function un.QuitThreadsOf
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  System::Call 'kernel32::CreateToolhelp32Snapshot(i 4, i 0) p .r1'   ; TH32CS_SNAPTHREAD
  ${If} $1 P<> -1
    ; THREADENTRY32: dwSize 28, then the thread id at offset 8 and its process's id at offset 12.
    System::Call '*(i 28, i, i, i, i, i, i) p .r2'
    System::Call 'kernel32::Thread32First(p r1, p r2) i .r3'
    ${DoWhile} $3 <> 0
      System::Call '*$2(i, i, i .r3, i .r4)'
      ${If} $4 = $0
        System::Call 'user32::PostThreadMessageW(i r3, i 0x12, p 0, p 0)'   ; WM_QUIT
      ${EndIf}
      System::Call 'kernel32::Thread32Next(p r1, p r2) i .r3'
    ${Loop}
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Ends every process started from $X64Dir\SentrikPartner.exe and waits for it: a running program's
; file cannot be deleted. Each is asked first (WM_QUIT), so that it removes its hook, and ended only
; when it has not ended within 5 s. Partners started from other folders are left alone.
Function un.EndPartner
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p .r0'   ; TH32CS_SNAPPROCESS
  ${If} $0 P<> -1
    ; PROCESSENTRY32W: dwSize 556, then the process id at offset 8 and the file name at offset 36.
    System::Call '*(i 556, i, i, i, i, i, i, i, i, &w260) p .r1'
    System::Call 'kernel32::Process32FirstW(p r0, p r1) i .r2'
    ${DoWhile} $2 <> 0
      System::Call '*$1(i, i, i .r3, i, i, i, i, i, i, &w260 .r4)'
      ${If} $4 == "${PARTNER}"
        ; PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE
        System::Call 'kernel32::OpenProcess(i 0x00101001, i 0, i r3) p .r5'
        ${If} $5 P<> 0
          StrCpy $4 ""
          System::Call 'kernel32::QueryFullProcessImageNameW(p r5, i 0, w .r4, *i ${NSIS_MAX_STRLEN})'
          ${If} $4 == "$X64Dir\${PARTNER}"
            DetailPrint "Ending $4 (process $3)"
            Push $3
            Call un.QuitThreadsOf
            System::Call 'kernel32::WaitForSingleObject(p r5, i 5000) i .r4'
            ${If} $4 <> 0
              System::Call 'kernel32::TerminateProcess(p r5, i 1)'
              System::Call 'kernel32::WaitForSingleObject(p r5, i 10000)'
            ${EndIf}
          ${EndIf}
          System::Call 'kernel32::CloseHandle(p r5)'
        ${EndIf}
      ${EndIf}
      System::Call 'kernel32::Process32NextW(p r0, p r1) i .r2'
    ${Loop}
    System::Free $1
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Section "Vistrel Plugin" SecMain
  SectionIn RO
  StrCpy $Registered 0
  StrCpy $Registered64 0
  Call FindX64Dir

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
  ClearErrors
  SetOutPath "$INSTDIR"
  !insertmacro ForEachInstDirFile InstallInstDirFile
  ${If} $X64Dir != ""
    SetOutPath "$X64Dir"
    !insertmacro ForEachX64DirFile InstallX64DirFile
    SetOutPath "$INSTDIR"
  ${EndIf}
  ${If} ${Errors}
    ${If} $X64Dir == ""
      !insertmacro Fail "Setup could not write its files into $INSTDIR. A running player or host may be using DravlinPlugin.dll or Sentrik.dll; close it and run setup again." RollBackFiles
    ${Else}
      !insertmacro Fail "Setup could not write its files into $INSTDIR and $X64Dir. A running player or host may be using DravlinPlugin.dll, Sentrik.dll or ${PARTNER}; close it and run setup again." RollBackFiles
    ${EndIf}
  ${EndIf}

  ClearErrors
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${If} ${Errors}
    !insertmacro Fail "Setup could not write $INSTDIR\uninstall.exe." RollBack
  ${EndIf}

  ; The uninstall entry goes first: once the plug-in is registered, players may load it at once,
  ; and by then there must be a way to remove it.
  ClearErrors
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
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
  ${If} $X64Dir != ""
  ${AndIf} $Machine == "amd64"
    StrCpy $Registered64 1
    Push ""
    Call RegSvr64
    ${If} ${Errors}
      !insertmacro Fail "Setup could not register $X64Dir\DravlinPlugin.dll (HKCR\CLSID\${CLSID} and HKLM\${UIPLUGINS}\${CLSID} in the 64-bit registry view). Run it as an administrator." RollBack
    ${EndIf}
  ${EndIf}
SectionEnd

!macro InstallSdkFile FOLDER NAME
  SetOutPath "$INSTDIR\sdk\${FOLDER}"
  File "/oname=${NAME}" "${PACKED}/sdk/${FOLDER}/${NAME}"
!macroend
!macro DeleteSdkFile FOLDER NAME
  Delete /REBOOTOK "$INSTDIR\sdk\${FOLDER}\${NAME}"
!macroend
!macro RemoveSdkFolder FOLDER
  RMDir /REBOOTOK "$INSTDIR\sdk\${FOLDER}"
!macroend

; Removes the SDK's files and then its folders, deepest first; not recursive, like the rest.
!macro RemoveSdkFunction PREFIX
Function ${PREFIX}RemoveSdk
  !insertmacro ForEachSdkFile DeleteSdkFile
  !insertmacro ForEachSdkFolder RemoveSdkFolder
  RMDir /REBOOTOK "$INSTDIR\sdk"
FunctionEnd
!macroend
!insertmacro RemoveSdkFunction ""
!insertmacro RemoveSdkFunction "un."

Function RollBackSdk
  SetOutPath "$TEMP"
  Call RemoveSdk
  Call RollBack
FunctionEnd


; What an earlier run put into sdk\ goes, so an SDK found here always matches the DLLs beside it.
Section "-Sentrik SDK refresh"
  ${If} ${FileExists} "$INSTDIR\sdk\*.*"
    Call RemoveSdk
  ${EndIf}
SectionEnd

Section /o "Sentrik SDK (header, import libraries, CMake package, sample host)" SecSdk
  ClearErrors
  !insertmacro ForEachSdkFile InstallSdkFile
  SetOutPath "$INSTDIR"
  ${If} ${Errors}
    !insertmacro Fail "Setup could not write the Sentrik SDK into $INSTDIR\sdk." RollBackSdk
  ${EndIf}
SectionEnd

; The size of what was installed, the SDK's too, so written once every section has run. An x64 folder
; inside $INSTDIR is counted with it, not a second time.
Section "-Estimated size"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ${If} $X64Dir != ""
  ${AndIf} $X64Dir != "$INSTDIR\x64"
    ${GetSize} "$X64Dir" "/S=0K" $1 $2 $3
    IntOp $0 $0 + $1
  ${EndIf}
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

Function .onInit
  ; /SDK asks for the SDK, which is otherwise off (a silent run has no components page).
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/SDK" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecSdk} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Section "-un.Sentrik SDK"
  Call un.RemoveSdk
SectionEnd

Section "Uninstall"
  Call un.FindX64Dir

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

  ${If} $X64Dir != ""
  ${AndIf} $Machine == "amd64"
    ${If} ${FileExists} "$X64Dir\DravlinPlugin.dll"
      Push "/u"
      Call un.RegSvr64
      ${If} ${Errors}
        !insertmacro Fail "Uninstall could not unregister $X64Dir\DravlinPlugin.dll. Run it as an administrator." un.NoRollBack
      ${EndIf}
    ${Else}
      SetRegView 64
      ReadRegStr $0 HKCR "CLSID\${CLSID}\InprocServer32" ""
      ${If} $0 == "$X64Dir\DravlinPlugin.dll"
        DeleteRegKey HKCR "CLSID\${CLSID}"
        DeleteRegKey HKLM "${UIPLUGINS}\${CLSID}"
      ${EndIf}
      SetRegView default
    ${EndIf}
  ${EndIf}

  ${If} $X64Dir != ""
    Call un.EndPartner
    !insertmacro ForEachX64DirFile DeleteX64DirFileAtReboot
    RMDir /REBOOTOK "$X64Dir"
  ${EndIf}

  !insertmacro ForEachInstDirFile DeleteInstDirFileAtReboot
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

; The installer of Orvanel: puts the programs under Program Files, registers Orvanel
; (Orvanel.exe -i) and the printer (duvessa_printer.exe install), and writes the
; Apps & Features entry; over an installed Orvanel it upgrades in place; its
; uninstaller takes everything off again except the user's own data.
;
; One script, two installers (installer/CMakeLists.txt):
;   makensis -DARCH=x86|amd64 -DVERSION=<major.minor> -DPROGRAMS=<folder of the .exe files>
;            -DOUTFILE=<installer> [-DDUVESSA_LIBRARY=<DuvessaInstall.dll to bundle>]
;            -DINFO_SITE=<info site base URL> -DDOWNLOAD_SITE=<download site base URL>
;            [-DCATALOGUE=<extensions.txt> -DDATA_VERSION_FILE=<data_version.txt>]
;            [-DCOPYRIGHT=<text>] [-DWAIT_SECONDS=<n>]
;            [-DSIGN_CERT=<code-signing certificate.pem> -DSIGN_KEY=<its key.pem>] Orvanel.nsi
; The catalogue and data version are the ones the installer carries (CarriedCatalogue.nsh);
; by default the demo site's. The pictures are rendered from the icon as it is built.
; With a certificate and key, the programs it packs, the uninstaller and the installer
; are signed (Authenticode).
;
; makensis works in this script's folder: the paths below are relative to it, and the
; ones given as defines should be absolute.
;
; Command line of the installer: /S (silent), /D=<folder> (first install only; an
; upgrade stays in the installed folder; NSIS takes it only last and unquoted),
; /NOREPORTS (tracking off, as if the tracking page's box were cleared). Exit codes: 0 installed, 1 cancelled by the user,
; 2 a step failed (the message says which), 740 no administrator rights.

!ifndef ARCH | VERSION | PROGRAMS | OUTFILE
  !error "ARCH, VERSION, PROGRAMS and OUTFILE must be defined"
!endif
!if "${ARCH}" == "amd64"
  Target amd64-unicode
  !define PROGRAM_FILES "$PROGRAMFILES64"
!else if "${ARCH}" == "x86"
  Target x86-unicode
  !define PROGRAM_FILES "$PROGRAMFILES"
!else
  !error "ARCH must be x86 or amd64, not ${ARCH}"
!endif
; The publisher's sites, as built into the programs (the build passes them from the
; publisher file); an administrator's machine-wide setting wins.
!ifndef INFO_SITE | DOWNLOAD_SITE
  !error "INFO_SITE and DOWNLOAD_SITE must be defined: the publisher's sites"
!endif
!ifndef COPYRIGHT
  !define COPYRIGHT "Copyright (c) 2026 tovix"
!endif
!ifndef CATALOGUE & DATA_VERSION_FILE
  !define CATALOGUE "../publisher/catalogue/extensions.txt"
  !define DATA_VERSION_FILE "../publisher/catalogue/data_version.txt"
!endif
; How long an upgrade waits for a running Orvanel (one started the update) to end.
!ifndef WAIT_SECONDS
  !define WAIT_SECONDS 60
!endif

!ifdef SIGN_CERT & SIGN_KEY
  !define SIGN '"./sign-file.sh" "${SIGN_CERT}" "${SIGN_KEY}"'
  !tempfile SIGNED_ORVANEL
  !tempfile SIGNED_PRINTER_TOOL
  !system '${SIGN} "${PROGRAMS}/Orvanel.exe" "${SIGNED_ORVANEL}"' = 0
  !system '${SIGN} "${PROGRAMS}/duvessa_printer.exe" "${SIGNED_PRINTER_TOOL}"' = 0
  !define ORVANEL_FILE "${SIGNED_ORVANEL}"
  !define PRINTER_TOOL_FILE "${SIGNED_PRINTER_TOOL}"
  !uninstfinalize '${SIGN} "%1"' = 0
  !finalize '${SIGN} "%1"' = 0
!else ifdef SIGN_CERT | SIGN_KEY
  !error "SIGN_CERT and SIGN_KEY go together"
!else
  !define ORVANEL_FILE "${PROGRAMS}/Orvanel.exe"
  !define PRINTER_TOOL_FILE "${PROGRAMS}/duvessa_printer.exe"
!endif

; The welcome and finish pages' picture and the header's, from the project's icon.
!tempfile WELCOME_BITMAP
!tempfile HEADER_BITMAP
!system '"./make-artwork.sh" "../src/resources/Orvanel.svg" "${WELCOME_BITMAP}" "${HEADER_BITMAP}"' = 0

!define PRODUCT "Orvanel"
!define PUBLISHER "tovix"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvanel"
!define SETTINGS_KEY "SOFTWARE\Orvanel"
!define UNINSTALLER "uninstall.exe"
; NSIS ends an installer whose section called Abort with this exit code.
!define EXIT_STEP_FAILED 2
!define EXIT_NOT_ADMIN 740  ; ERROR_ELEVATION_REQUIRED
!define FILE_ATTRIBUTE_REPARSE_POINT 0x400

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "${PROGRAM_FILES}\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
; English (United States), as the pages and the programs' version blocks.
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"

!include LogicLib.nsh
!include FileFunc.nsh
!include TextFunc.nsh
!include WordFunc.nsh
!include MUI2.nsh
!include nsDialogs.nsh
!include x64.nsh

!define MUI_ICON "../src/resources/Orvanel.ico"
!define MUI_UNICON "../src/resources/Orvanel.ico"
!define MUI_ABORTWARNING
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WELCOME_BITMAP}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${HEADER_BITMAP}"
!define MUI_HEADERIMAGE_UNBITMAP "${HEADER_BITMAP}"
; The log of the progress page stays until the user goes on.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_UNFINISHPAGE_NOAUTOCLOSE

Var Upgrade        ; "1" when an installed Orvanel was found through its entry
Var Reports        ; "1" to send usage reports, "0" for the tracking flag
Var ReportsOffNow  ; "1" when the installed Orvanel had reports turned off
Var DataFolderWas  ; "1" when the user's data folder existed before this install
Var Registered     ; "1" once Orvanel.exe -i has been run
Var FirstNewFolder ; the outermost folder of $INSTDIR that this install creates
Var OldVersion     ; the installed Orvanel's version, on an upgrade
Var WelcomeText
Var FinishText

; A line of the progress page's log. Nothing else is logged there: what the installer
; does inside (folders, files) is not the user's matter.
!macro Say text
  SetDetailsPrint both
  DetailPrint "${text}"
  SetDetailsPrint none
!macroend

!include "Sites.nsh"
!include "CarriedCatalogue.nsh"
!include "ProgramFiles.nsh"
!include "ReportsPage.nsh"
!include "UninstallEntry.nsh"

!define MUI_WELCOMEPAGE_TITLE "${PRODUCT} ${VERSION} Setup"
!define MUI_WELCOMEPAGE_TEXT "$WelcomeText"
!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_TOP "${PRODUCT} is free software under the MIT licence:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "The licences of the software inside ${PRODUCT} are in THIRD-PARTY-NOTICES.txt, installed beside it."
!define MUI_LICENSEPAGE_BUTTON "&Next >"
!insertmacro MUI_PAGE_LICENSE "../LICENSE"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipOnUpgrade
!insertmacro MUI_PAGE_DIRECTORY
Page custom ReportsPage ReportsPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT} ${VERSION} is installed"
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_NOREBOOTSUPPORT
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

!macro RequireAdministrator what
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_OK|MB_ICONSTOP "Administrator rights are needed to ${what} ${PRODUCT}." /SD IDOK
    SetErrorLevel ${EXIT_NOT_ADMIN}
    Quit
  ${EndIf}
!macroend

Function un.onInit
  !insertmacro RequireAdministrator "uninstall"
FunctionEnd

Function .onInit
  SetShellVarContext current
  !insertmacro RequireAdministrator "install"

  Call ReadSites

  ; An installed Orvanel is upgraded where it is, whatever /D= says, so that one
  ; entry and one folder remain.
  StrCpy $Upgrade "0"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $Upgrade "1"
    StrCpy $INSTDIR $0
  ${EndIf}
  StrCpy $WelcomeText "${PRODUCT} becomes the program that Windows starts for files that nothing else on this computer opens, and then offers to find software for them. It never takes over a type that another program opens, nor one that is dangerous to open.$\r$\n$\r$\nClick Next to continue."
  ${If} $Upgrade == "1"
    ReadRegStr $OldVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    StrCpy $WelcomeText "${PRODUCT} $OldVersion is installed; Setup will update it to ${VERSION}. Your choices (tracking, the file types you asked not to be shown again) stay.$\r$\n$\r$\n$WelcomeText"
  ${EndIf}

  ; The choice made before stays unless this run says otherwise.
  StrCpy $Reports "1"
  StrCpy $ReportsOffNow "0"
  ReadRegStr $0 HKCR "${PRODUCT}" "private"
  ${If} $0 == "1"
    StrCpy $ReportsOffNow "1"
    StrCpy $Reports "0"
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOREPORTS" $1
  ${IfNot} ${Errors}
    StrCpy $Reports "0"
  ${EndIf}
FunctionEnd

Function SkipOnUpgrade
  ${If} $Upgrade == "1"
    Abort
  ${EndIf}
FunctionEnd

; Ends the install after a failed step: $R9 says what failed. A first-time machine
; is left as it was; an upgrade keeps its entry and its registration.
Function FailInstall
  !insertmacro Say "$R9"
  ${If} $Upgrade != "1"
    Call UndoFirstInstall
  ${EndIf}
  MessageBox MB_OK|MB_ICONSTOP "$R9$\r$\n$\r$\n${PRODUCT} has not been installed." /SD IDOK
  SetErrorLevel ${EXIT_STEP_FAILED}
  Abort
FunctionEnd

Function UndoFirstInstall
  ${If} $Registered == "1"
    ExecWait '"$INSTDIR\Orvanel.exe" -r'
    Call RemoveEmptyExtensionKeys
  ${EndIf}
  DeleteRegValue HKCR "${PRODUCT}" "private"
  DeleteRegKey /ifempty HKCR "${PRODUCT}"
  !insertmacro RemoveTrackingShortcuts
  Call RemoveProgramFiles
  Delete "$INSTDIR\${UNINSTALLER}"
  SetOutPath "$TEMP"  ; the working folder cannot be removed
  ; The folders this install created, innermost first, each only if empty.
  StrCpy $0 "$INSTDIR"
  ${DoWhile} $FirstNewFolder != ""
    Push $0
    Call RemoveEmptyFolder
    ${If} $0 == $FirstNewFolder
      ${Break}
    ${EndIf}
    ${GetParent} "$0" $0
  ${Loop}
  ${If} $DataFolderWas != "1"
    Call RemoveDataFolderItMade
  ${ElseIf} $CataloguePlaced == "1"
    Delete "${DATA_FOLDER}\extensions.txt"
    Delete "${DATA_FOLDER}\data_version.txt"
  ${EndIf}
FunctionEnd

; The user's data folder that Orvanel.exe -i made during this install: the files
; registration writes there, then the folder if that left it empty. The user may
; write there too, so nothing is removed through a link or junction, and nothing
; recursively.
Function RemoveDataFolderItMade
  StrCpy $1 "$APPDATA\${PRODUCT}"
  System::Call 'kernel32::GetFileAttributesW(w r1) i .r0'
  ${If} $0 = -1
    Return
  ${EndIf}
  IntOp $0 $0 & ${FILE_ATTRIBUTE_REPARSE_POINT}
  ${If} $0 <> 0
    !insertmacro Say "$1 is a link and stays as it is."
    Return
  ${EndIf}
  Delete "$1\extensions.txt"
  Delete "$1\data_version.txt"
  Delete "$1\tmp_file*"  ; a download cut short
  RMDir "$1"
FunctionEnd

; Runs `command` and waits; a start that fails or a non-zero exit code ends the
; install with `message`.
!macro RunStep command message
  ClearErrors
  StrCpy $0 ""
  ExecWait '${command}' $0
  ${If} ${Errors}
  ${OrIf} $0 != "0"
    StrCpy $R9 "${message} (exit code $0)."
    Call FailInstall
  ${EndIf}
!macroend

Section "${PRODUCT}" SectionProgram
  SectionIn RO
  SetDetailsPrint none
  StrCpy $Registered "0"
  StrCpy $DataFolderWas "0"
  ${If} ${FileExists} "$APPDATA\${PRODUCT}\*.*"
    StrCpy $DataFolderWas "1"
  ${EndIf}

  StrCpy $FirstNewFolder ""
  StrCpy $0 "$INSTDIR"
  ${Do}
    ${If} $0 == ""
    ${OrIf} ${FileExists} "$0\*.*"
      ${Break}
    ${EndIf}
    StrCpy $FirstNewFolder $0
    ${GetParent} "$0" $0
  ${Loop}

  ${If} $Upgrade == "1"
    Call WaitForProgramFiles
    !insertmacro Say "Updating ${PRODUCT} $OldVersion in $INSTDIR to ${VERSION}"
  ${Else}
    !insertmacro Say "Installing ${PRODUCT} ${VERSION} into $INSTDIR"
  ${EndIf}
  !insertmacro PutProgramFiles

  ; The flag goes in before registering, so that not even the install report is sent.
  ${If} $Reports == "0"
    WriteRegStr HKCR "${PRODUCT}" "private" "1"
  ${ElseIf} $ReportsOffNow == "1"
    WriteRegStr HKCR "${PRODUCT}" "private" "0"
  ${EndIf}

  Call PlaceCarriedCatalogue
  StrCpy $Registered "1"
  !insertmacro Say "Registering ${PRODUCT} for the file types that nothing else opens"
  !insertmacro RunStep '"$INSTDIR\Orvanel.exe" -i' "${PRODUCT} could not register itself as the program for unknown file types"
  Call KeepRegisteredCatalogue
!ifdef DUVESSA_LIBRARY
  !insertmacro Say "Setting up the PDF printer"
  !insertmacro RunStep '"$INSTDIR\duvessa_printer.exe" install' "The PDF printer could not be set up"
!endif

  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  Call WriteUninstallEntry
  Call PutTrackingShortcuts

  ; The finish page says it in a sentence; the log, whose lines end at its edge, in
  ; short ones.
  Call CountRegisteredTypes
  ${If} $R5 == "1"
    StrCpy $FinishText "No file type could be registered: there was no catalogue of file types to read."
    !insertmacro Say "No file type could be registered: there was no catalogue to read."
  ${ElseIf} $R4 = 0
    StrCpy $FinishText "No file type could be registered: the catalogue lists none that ${PRODUCT} may take, or Windows refused every change."
    !insertmacro Say "No file type could be registered."
  ${Else}
    StrCpy $FinishText "${PRODUCT} now opens $R3 file types that nothing else on this computer opened, and is offered under Open with for $R4."
    !insertmacro Say "${PRODUCT} now opens $R3 file types that nothing else on this computer opened."
    !insertmacro Say "${PRODUCT} is offered under Open with for $R4 file types."
  ${EndIf}
  StrCpy $FinishText "$FinishText$\r$\n$\r$\nWhen you open a file of such a type, ${PRODUCT} offers to search the web for software for it, to read about the type, or to open it with a program you have."
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  SetDetailsPrint none
  Call un.WaitForProgramFiles
  Call un.EnsureCatalogue
  !insertmacro Say "Removing ${PRODUCT}'s registration"
  ClearErrors
  StrCpy $0 ""
  ExecWait '"$INSTDIR\Orvanel.exe" -r' $0
  ${If} ${Errors}
  ${OrIf} $0 != "0"
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} could not remove its registration (exit code $0). Nothing has been removed." /SD IDOK
    SetErrorLevel ${EXIT_STEP_FAILED}
    Abort
  ${EndIf}
  Call un.RemoveEmptyExtensionKeys
  Call un.RemoveCachedCatalogue
  DeleteRegValue HKCR "${PRODUCT}" "private"
  DeleteRegKey /ifempty HKCR "${PRODUCT}"
!ifdef DUVESSA_LIBRARY
  !insertmacro Say "Removing the PDF printer"
  ClearErrors
  StrCpy $0 ""
  ExecWait '"$INSTDIR\duvessa_printer.exe" uninstall' $0
  ${If} ${Errors}
  ${OrIf} $0 != "0"
    ; The printer belongs to the outside library; Orvanel is taken off all the same.
    !insertmacro Say "The PDF printer could not be removed (exit code $0)."
  ${EndIf}
!endif
  !insertmacro Say "Removing the programs from $INSTDIR"
  !insertmacro RemoveTrackingShortcuts
  Call un.RemoveProgramFiles
  Delete "$INSTDIR\${UNINSTALLER}"
  SetOutPath "$TEMP"  ; the working folder cannot be removed
  Push "$INSTDIR"
  Call un.RemoveEmptyFolder
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

!delfile "${WELCOME_BITMAP}"
!delfile "${HEADER_BITMAP}"
!ifdef SIGNED_ORVANEL
  !delfile "${SIGNED_ORVANEL}"
  !delfile "${SIGNED_PRINTER_TOOL}"
!endif

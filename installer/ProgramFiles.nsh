; The files the installer puts into the install folder (the programs, the licence and
; notices, the carried catalogue), and the wait for them to be free before they are
; replaced or removed.

; A macro, not a function: the files of a section count towards its space required.
!macro PutProgramFiles
  SetOutPath "$INSTDIR"
  SetOverwrite on
  File "/oname=Orvanel.exe" "${ORVANEL_FILE}"
  File "/oname=duvessa_printer.exe" "${PRINTER_TOOL_FILE}"
!ifdef DUVESSA_LIBRARY
  File "/oname=DuvessaInstall.dll" "${DUVESSA_LIBRARY}"
!endif
  File "/oname=LICENSE.txt" "../LICENSE"
  File "/oname=THIRD-PARTY-NOTICES.txt" "../THIRD-PARTY-NOTICES"
  !insertmacro PutCarriedCatalogue
!macroend

!macro ProgramFileFunctions prefix
  Function ${prefix}RemoveProgramFiles
    Delete "$INSTDIR\Orvanel.exe"
    Delete "$INSTDIR\duvessa_printer.exe"
!ifdef DUVESSA_LIBRARY
    Delete "$INSTDIR\DuvessaInstall.dll"
!endif
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
    Delete "$INSTDIR\extensions.txt"
    Delete "$INSTDIR\data_version.txt"
  FunctionEnd

  ; Removes the folder on the stack if it is empty. A program that has just ended may
  ; keep its file for a moment after its deletion: a few tries, then it stays.
  Function ${prefix}RemoveEmptyFolder
    Exch $R0
    Push $R1
    StrCpy $R1 0
    ${Do}
      RMDir "$R0"
      ${IfNot} ${FileExists} "$R0\*.*"
        ${Break}
      ${EndIf}
      IntOp $R1 $R1 + 1
      ${If} $R1 >= 10
        !insertmacro Say "The folder $R0 could not be removed."
        ${Break}
      ${EndIf}
      Sleep 300
    ${Loop}
    Pop $R1
    Pop $R0
  FunctionEnd

  ; A program that is still running cannot be opened for writing. Orvanel, when it
  ; started this upgrade itself, may still be on its way out: wait for it, within
  ; bounds, rather than leave a mix of versions.
  Function ${prefix}WaitForProgramFiles
    StrCpy $1 0
    ${Do}
      StrCpy $2 ""
      ${If} ${FileExists} "$INSTDIR\Orvanel.exe"
        ClearErrors
        FileOpen $0 "$INSTDIR\Orvanel.exe" a
        ${If} ${Errors}
          StrCpy $2 "Orvanel.exe"
        ${Else}
          FileClose $0
        ${EndIf}
      ${EndIf}
      ${If} $2 == ""
      ${AndIf} ${FileExists} "$INSTDIR\duvessa_printer.exe"
        ClearErrors
        FileOpen $0 "$INSTDIR\duvessa_printer.exe" a
        ${If} ${Errors}
          StrCpy $2 "duvessa_printer.exe"
        ${Else}
          FileClose $0
        ${EndIf}
      ${EndIf}
      ${If} $2 == ""
        Return
      ${EndIf}
      ${If} $1 == 0
        !insertmacro Say "Waiting for $2 to end"
      ${EndIf}
      IntOp $1 $1 + 1
      ${If} $1 > ${WAIT_SECONDS}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$2 is still running in $INSTDIR.$\r$\n$\r$\nClose Orvanel and try again." /SD IDCANCEL IDRETRY retry
        !insertmacro Say "$2 was still running after ${WAIT_SECONDS} seconds."
        SetErrorLevel ${EXIT_STEP_FAILED}
        Abort
        retry:
        StrCpy $1 0
      ${EndIf}
      Sleep 1000
    ${Loop}
  FunctionEnd
!macroend
!insertmacro ProgramFileFunctions ""
!insertmacro ProgramFileFunctions "un."

; The Apps & Features entry, written once Orvanel and the printer are set up.

Function WriteUninstallEntry
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Orvanel.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; The info site an administrator set for the machine (in the registry's 64-bit view,
  ; where the programs read it), else the built-in one.
!if "${ARCH}" == "x86"
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
!endif
  ReadRegStr $0 HKLM "${SETTINGS_KEY}" "InfoSite"
  SetRegView default
  ${If} $0 == ""
    StrCpy $0 "${INFO_SITE}"
  ${EndIf}
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "$0"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
FunctionEnd

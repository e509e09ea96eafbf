; The two sites as the installed programs will use them: the administrator's
; machine-wide setting (in the registry's 64-bit view, where the programs read it),
; else the built-in one.

Var InfoSite
Var DownloadSite

!macro ReadSiteSetting var name builtIn
!if "${ARCH}" == "x86"
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
!endif
  ReadRegStr ${var} HKLM "${SETTINGS_KEY}" "${name}"
  SetRegView default
  ${If} ${var} == ""
    StrCpy ${var} "${builtIn}"
  ${EndIf}
!macroend

Function ReadSites
  !insertmacro ReadSiteSetting $InfoSite "InfoSite" "${INFO_SITE}"
  !insertmacro ReadSiteSetting $DownloadSite "DownloadSite" "${DOWNLOAD_SITE}"
FunctionEnd

; The page where the user chooses whether tracking is on. Turned off, the installer
; writes the tracking flag before Orvanel registers (and reports) itself. The
; Start menu's two shortcuts change the choice later.

Var ReportsBox
Var LinkFont

Function ReportsPage
  !insertmacro MUI_HEADER_TEXT "Tracking" "Choose whether ${PRODUCT} tells its makers how it is used."
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 48u "With tracking on, ${PRODUCT} tells its makers when it is installed or uninstalled (with its version, the version of its catalogue and an identifier made from this computer's network adapter), and adds that identifier to the pages you open from its window. Nothing else about you or your files is sent."
  Pop $0
  ${NSD_CreateLabel} 0 52u 100% 20u "You can change this later in the Start menu: ${PRODUCT}, $\"Turn tracking on$\" or $\"Turn tracking off$\"."
  Pop $0
  ${NSD_CreateLink} 0 76u 100% 10u "Privacy statement ($InfoSite/privacy)"
  Pop $0
  ; Blue and underlined, as links are. The colour is the control's own: the blue that
  ; nsDialogs sets while drawing does not reach the text under Wine, which draws it grey.
  SetCtlColors $0 0000FF transparent
  ${If} $LinkFont == ""  ; made once, however often the page is shown
    CreateFont $LinkFont "$(^Font)" "$(^FontSize)" 400 /UNDERLINE
  ${EndIf}
  SendMessage $0 ${WM_SETFONT} $LinkFont 1
  ${NSD_OnClick} $0 OpenPrivacyStatement
  ${NSD_CreateCheckbox} 0 94u 100% 12u "&Turn tracking on"
  Pop $ReportsBox
  ${If} $Reports == "1"
    ${NSD_Check} $ReportsBox
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function OpenPrivacyStatement
  Pop $0
  ExecShell "open" "$InfoSite/privacy"
FunctionEnd

Function ReportsPageLeave
  ${NSD_GetState} $ReportsBox $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $Reports "1"
  ${Else}
    StrCpy $Reports "0"
  ${EndIf}
FunctionEnd

; The Start menu's way to change the choice: Orvanel.exe -t=on and -t=off, which ask
; for administrator rights themselves and say what they did.
!define SHORTCUTS "$SMPROGRAMS\${PRODUCT}"

Function PutTrackingShortcuts
  SetDetailsPrint none
  SetShellVarContext all
  CreateDirectory "${SHORTCUTS}"
  CreateShortcut "${SHORTCUTS}\Turn tracking on.lnk" "$INSTDIR\Orvanel.exe" "-t=on" \
    "$INSTDIR\Orvanel.exe" 0
  CreateShortcut "${SHORTCUTS}\Turn tracking off.lnk" "$INSTDIR\Orvanel.exe" "-t=off" \
    "$INSTDIR\Orvanel.exe" 0
  SetShellVarContext current
FunctionEnd

!macro RemoveTrackingShortcuts
  SetDetailsPrint none
  SetShellVarContext all
  Delete "${SHORTCUTS}\Turn tracking on.lnk"
  Delete "${SHORTCUTS}\Turn tracking off.lnk"
  RMDir "${SHORTCUTS}"
  SetShellVarContext current
!macroend

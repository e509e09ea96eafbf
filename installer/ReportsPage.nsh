; The page where the user chooses whether Orvanel sends usage reports. Cleared, the
; installer writes the tracking flag before Orvanel registers (and reports) itself.

Var ReportsBox

Function ReportsPage
  !insertmacro MUI_HEADER_TEXT "Usage reports" "Choose whether ${PRODUCT} tells us about its use."
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 60u "${PRODUCT} can report to its makers when it is installed and uninstalled, and which file types you ask it about, with its version and an identifier made from this computer's network adapter. Nothing else about you or your files is sent.$\r$\n$\r$\nYou can change this later with $\"Orvanel.exe -t=off$\" or $\"Orvanel.exe -t=on$\"."
  Pop $0
  ${NSD_CreateCheckbox} 0 70u 100% 12u "&Send usage reports"
  Pop $ReportsBox
  ${If} $Reports == "1"
    ${NSD_Check} $ReportsBox
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ReportsPageLeave
  ${NSD_GetState} $ReportsBox $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $Reports "1"
  ${Else}
    StrCpy $Reports "0"
  ${EndIf}
FunctionEnd

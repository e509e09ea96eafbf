; The catalogue and data version the installer carries (the release's), so that an
; install that cannot reach the download site still registers the release's file
; types, and an uninstall always knows which extensions to take back. Both are
; installed beside the programs and copied into the user's data folder (where
; Orvanel.exe -i and -r read them) when that has none or an older one; a newer one
; that -i fetched takes their place beside the programs.

!define DATA_FOLDER "$APPDATA\${PRODUCT}"
; Longest catalogue line that can be an extension, as Orvanel's own reader takes them.
!define MAX_EXTENSION_LENGTH 259

Var CataloguePlaced  ; "1" when this install put the carried catalogue where there was none

!macro PutCarriedCatalogue
  File "/oname=extensions.txt" "${CATALOGUE}"
  File "/oname=data_version.txt" "${DATA_VERSION_FILE}"
!macroend

!macro CatalogueFunctions prefix
  ; The data folder itself, unless it is a link or junction: the user may write there,
  ; and nothing is copied or removed through a link. $0 = "1" when it may be used.
  Function ${prefix}DataFolderUsable
    System::Call 'kernel32::GetFileAttributesW(w "${DATA_FOLDER}") i .r0'
    ${If} $0 = -1
      StrCpy $0 "1"  ; not there yet
      Return
    ${EndIf}
    IntOp $0 $0 & ${FILE_ATTRIBUTE_REPARSE_POINT}
    ${If} $0 <> 0
      StrCpy $0 "0"
    ${Else}
      StrCpy $0 "1"
    ${EndIf}
  FunctionEnd

  ; Reads the next extension of the open catalogue $R6 into $R7; $R7 = "" at the end.
  ; Skipped as Orvanel skips them: the header line, empty lines, lines too long and
  ; lines with a backslash (which would name another key).
  Function ${prefix}NextExtension
    ${Do}
      ClearErrors
      FileRead $R6 $R7
      ${If} ${Errors}
        StrCpy $R7 ""
        Return
      ${EndIf}
      ; A line longer than one read: its pieces are skipped up to its end.
      StrCpy $R8 $R7 1 -1
      ${If} $R8 != "$\n"
        StrLen $R8 $R7
        ${If} $R8 > ${MAX_EXTENSION_LENGTH}
          ${Do}
            ClearErrors
            FileRead $R6 $R7
            ${If} ${Errors}
              StrCpy $R7 ""
              Return
            ${EndIf}
            StrCpy $R8 $R7 1 -1
          ${LoopUntil} $R8 == "$\n"
          ${Continue}
        ${EndIf}
      ${EndIf}
      ${TrimNewLines} "$R7" $R7
      StrLen $R8 $R7
      ${If} $R8 = 0
      ${OrIf} $R8 > ${MAX_EXTENSION_LENGTH}
      ${OrIf} $R7 == "extensions"
        ${Continue}
      ${EndIf}
      ${WordFind} "$R7" "\" "E#" $R8
      ${If} ${Errors}  ; no backslash
        Return
      ${EndIf}
    ${Loop}
  FunctionEnd

  ; Deletes HKCR\<key on the stack> when nothing is left in it: no subkey, and no value
  ; but an empty default. A key that holds anything else, or cannot be read, stays.
  ; (EnumRegValue sets the error flag past the last value; EnumRegKey only when the key
  ; cannot be opened.)
  Function ${prefix}DeleteKeyIfEmpty
    Exch $R0
    Push $R1
    ClearErrors
    EnumRegKey $R1 HKCR "$R0" 0
    ${If} ${Errors}
    ${OrIf} $R1 != ""
      Goto keep
    ${EndIf}
    EnumRegValue $R1 HKCR "$R0" 0
    ${IfNot} ${Errors}
      ${If} $R1 != ""  ; a named value comes first
        Goto keep
      ${EndIf}
      EnumRegValue $R1 HKCR "$R0" 1
      ${IfNot} ${Errors}  ; a second value
        Goto keep
      ${EndIf}
      ReadRegStr $R1 HKCR "$R0" ""
      ${If} ${Errors}  ; a default that is no text
      ${OrIf} $R1 != ""
        Goto keep
      ${EndIf}
    ${EndIf}
    ClearErrors
    DeleteRegKey HKCR "$R0"
    keep:
    ClearErrors
    Pop $R1
    Pop $R0
  FunctionEnd

  ; After Orvanel.exe -r (the uninstall, or an install taken back), which empties the extension keys rather than deleting them:
  ; each catalogue extension's key left empty goes, its OpenWithProgids first.
  Function ${prefix}RemoveEmptyExtensionKeys
    ClearErrors
    FileOpen $R6 "${DATA_FOLDER}\extensions.txt" r
    ${If} ${Errors}
      Return
    ${EndIf}
    ${Do}
      Call ${prefix}NextExtension
      ${If} $R7 == ""
        ${Break}
      ${EndIf}
      Push ".$R7\OpenWithProgids"
      Call ${prefix}DeleteKeyIfEmpty
      Push ".$R7"
      Call ${prefix}DeleteKeyIfEmpty
    ${Loop}
    FileClose $R6
  FunctionEnd
!macroend
!insertmacro CatalogueFunctions ""
!insertmacro CatalogueFunctions "un."

; The number at the start of the file on the stack's first line; -1 when there is no
; file. Like Orvanel, a line without a number reads as 0.
Function ReadDataVersion
  Exch $R0
  ClearErrors
  FileOpen $R1 "$R0" r
  ${If} ${Errors}
    StrCpy $R0 -1
  ${Else}
    FileRead $R1 $R0
    FileClose $R1
    IntOp $R0 $R0 + 0
  ${EndIf}
  Exch $R0
FunctionEnd

; Before Orvanel.exe -i: the carried catalogue goes into the data folder when that has
; none or an older one; -i then fetches a newer one from the site if there is one.
Function PlaceCarriedCatalogue
  StrCpy $CataloguePlaced "0"
  Call DataFolderUsable
  ${If} $0 != "1"
    Return
  ${EndIf}
  Push "${DATA_FOLDER}\data_version.txt"
  Call ReadDataVersion
  Pop $1
  Push "$INSTDIR\data_version.txt"
  Call ReadDataVersion
  Pop $2
  ${If} ${FileExists} "${DATA_FOLDER}\extensions.txt"
  ${AndIf} $1 >= $2
    Return
  ${EndIf}
  ${IfNot} ${FileExists} "${DATA_FOLDER}\extensions.txt"
    StrCpy $CataloguePlaced "1"
  ${EndIf}
  CreateDirectory "${DATA_FOLDER}"
  CopyFiles /SILENT "$INSTDIR\extensions.txt" "${DATA_FOLDER}"
  CopyFiles /SILENT "$INSTDIR\data_version.txt" "${DATA_FOLDER}"
FunctionEnd

; After Orvanel.exe -i: when the data folder's catalogue is newer than the one beside
; the programs (-i fetched it from the site), it takes that one's place, so that an
; uninstall whose data folder has lost its catalogue still takes back every type that
; was registered from it.
Function KeepRegisteredCatalogue
  Call DataFolderUsable
  ${If} $0 != "1"
  ${OrIfNot} ${FileExists} "${DATA_FOLDER}\extensions.txt"
    Return
  ${EndIf}
  Push "${DATA_FOLDER}\data_version.txt"
  Call ReadDataVersion
  Pop $1
  Push "$INSTDIR\data_version.txt"
  Call ReadDataVersion
  Pop $2
  ${If} $1 > $2
    CopyFiles /SILENT "${DATA_FOLDER}\extensions.txt" "$INSTDIR"
    CopyFiles /SILENT "${DATA_FOLDER}\data_version.txt" "$INSTDIR"
  ${EndIf}
FunctionEnd

; After Orvanel.exe -i: how many of the data folder's catalogue's types now open with
; Orvanel ($R3) and list it under Open with ($R4); $R5 = "1" when there was no catalogue.
; A type is counted once however often the catalogue lists it (in any letter case):
; the extensions already counted are names of values in a volatile key of the user's
; own, which the registry compares as it compares the extension keys themselves.
!define COUNTED_KEY "Software\${PRODUCT} Setup counted types"
!define REG_OPTION_VOLATILE 1
!define KEY_SET_VALUE 0x0002
!define USER_ROOT_KEY 0x80000001  ; HKEY_CURRENT_USER

Function CountRegisteredTypes
  StrCpy $R3 0
  StrCpy $R4 0
  StrCpy $R5 "0"
  ClearErrors
  FileOpen $R6 "${DATA_FOLDER}\extensions.txt" r
  ${If} ${Errors}
    StrCpy $R5 "1"
    Return
  ${EndIf}
  DeleteRegKey HKCU "${COUNTED_KEY}"  ; one left by a run that was cut short
  System::Call 'advapi32::RegCreateKeyExW(p ${USER_ROOT_KEY}, w "${COUNTED_KEY}", i 0, p 0, i ${REG_OPTION_VOLATILE}, i ${KEY_SET_VALUE}, p 0, *p .r1, p 0) i .r0'
  ${If} $0 = 0
    System::Call 'advapi32::RegCloseKey(p r1)'
  ${EndIf}
  ${Do}
    Call NextExtension
    ${If} $R7 == ""
      ${Break}
    ${EndIf}
    ClearErrors
    ReadRegStr $R8 HKCU "${COUNTED_KEY}" "$R7"
    ${IfNot} ${Errors}
      ${Continue}
    ${EndIf}
    WriteRegStr HKCU "${COUNTED_KEY}" "$R7" ""
    ClearErrors
    ReadRegStr $R8 HKCR ".$R7\OpenWithProgids" "${PRODUCT}"
    ${IfNot} ${Errors}
      IntOp $R4 $R4 + 1
    ${EndIf}
    ReadRegStr $R8 HKCR ".$R7" ""
    ${If} $R8 == "${PRODUCT}"
      IntOp $R3 $R3 + 1
    ${EndIf}
  ${Loop}
  FileClose $R6
  DeleteRegKey HKCU "${COUNTED_KEY}"
FunctionEnd

; Before Orvanel.exe -r: a data folder without a catalogue (another administrator's,
; or one the user cleared) gets the carried one, so that -r finds every extension
; the install registered and has nothing to complain about.
Function un.EnsureCatalogue
  ${If} ${FileExists} "${DATA_FOLDER}\extensions.txt"
    Return
  ${EndIf}
  Call un.DataFolderUsable
  ${If} $0 != "1"
    Return
  ${EndIf}
  CreateDirectory "${DATA_FOLDER}"
  CopyFiles /SILENT "$INSTDIR\extensions.txt" "${DATA_FOLDER}"
FunctionEnd

; The administrator's cached catalogue and downloads go; the user's choices
; (ignore.txt) stay, and with them the folder.
Function un.RemoveCachedCatalogue
  Call un.DataFolderUsable
  ${If} $0 != "1"
    Return
  ${EndIf}
  Delete "${DATA_FOLDER}\extensions.txt"
  Delete "${DATA_FOLDER}\data_version.txt"
  Delete "${DATA_FOLDER}\installer.exe"
  Delete "${DATA_FOLDER}\update-manifest.txt"
  Delete "${DATA_FOLDER}\update-manifest.txt.sig"
  Delete "${DATA_FOLDER}\tmp_file*"
  RMDir "${DATA_FOLDER}"
FunctionEnd

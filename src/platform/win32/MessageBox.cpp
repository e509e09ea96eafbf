// Message boxes: MessageBoxW without owner window.
#include "platform/Ui.h"
#include "platform/win32/CommonControls.h"
#include "platform/win32/WideText.h"

namespace orvanel::platform::ui {

MessageResult ShowMessageBox(const Text& text, const Text& caption, MessageButtons buttons,
                             MessageIcon icon) {
  // Any buttons value but YesNo gives a plain OK box, and any icon but Error gives the information
  // icon.
  const UINT type = (buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK) |
                    (icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION);
  win32::LoadCommonControls();
  const int answer = MessageBoxW(nullptr, win32::Wide(text), win32::Wide(caption), type);
  // An Ok box yields Ok whatever MessageBoxW returned; for YesNo, anything but IDYES counts as No,
  // including the 0 of a failed call.
  if (buttons == MessageButtons::Ok) return MessageResult::Ok;
  return answer == IDYES ? MessageResult::Yes : MessageResult::No;
}

}  // namespace orvanel::platform::ui

// Narrow message boxes: MessageBoxA without owner window, the text passed as it is.
#include "platform/NarrowMessageBox.h"

#include <windows.h>

namespace orvanel::platform::ui {

MessageResult ShowNarrowMessageBox(const std::string& text, const std::string& caption,
                                   MessageButtons buttons, MessageIcon icon) {
  const UINT type = (buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK) |
                    (icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION);
  const int answer = MessageBoxA(nullptr, text.c_str(), caption.c_str(), type);
  if (buttons == MessageButtons::Ok) return MessageResult::Ok;
  return answer == IDYES ? MessageResult::Yes : MessageResult::No;
}

}  // namespace orvanel::platform::ui

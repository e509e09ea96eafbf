// Natively the narrow charset is UTF-8: the text goes to the frontend's message box.
#include "platform/NarrowMessageBox.h"

namespace orvanel::platform::ui {

MessageResult ShowNarrowMessageBox(const std::string& text, const std::string& caption,
                                   MessageButtons buttons, MessageIcon icon) {
  return ShowMessageBox(Utf8ToWide(text), Utf8ToWide(caption), buttons, icon);
}

}  // namespace orvanel::platform::ui

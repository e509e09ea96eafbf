// The message box of a program that works in the system's narrow charset throughout
// (the printer setup tool): MessageBoxA on Windows.
#pragma once

#include <string>

#include "platform/Ui.h"

namespace orvanel::platform::ui {

// A modal message box without owner window; text and caption in the narrow charset.
MessageResult ShowNarrowMessageBox(const std::string& text, const std::string& caption,
                                   MessageButtons buttons, MessageIcon icon);

}  // namespace orvanel::platform::ui

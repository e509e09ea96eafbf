// Natively the windows are shown by the frontend that the selector chose for this run.
#include "platform/Ui.h"

#include "platform/native/FrontendSelector.h"

namespace orvanel::platform::ui {

MessageResult ShowMessageBox(const Text& text, const Text& caption, MessageButtons buttons,
                             MessageIcon icon) {
  return native::ActiveFrontend().ShowMessageBox(text, caption, buttons, icon);
}

PromptAnswer RunPrompt(const PromptContent& content) {
  return native::ActiveFrontend().RunPrompt(content);
}

void RunProgressWindow(const Text& caption, const std::function<void(ProgressWindow&)>& started) {
  native::ActiveFrontend().RunProgressWindow(caption, started);
}

bool ShowApplicationChooser(const Text& filePath) {
  return native::ActiveFrontend().ShowApplicationChooser(filePath);
}

}  // namespace orvanel::platform::ui

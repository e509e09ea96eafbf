#include "platform/native/ElevatedFrontend.h"

#include "platform/posix/ElevationChannel.h"
#include "platform/terminal/TerminalFrontend.h"

namespace orvanel::platform::native {
namespace {

class RelayingFrontend final : public Frontend {
 public:
  // A question would need an answer from the user; the root copy asks none, and one
  // that came up anyway is answered No.
  ui::MessageResult ShowMessageBox(const Text& text, const Text& caption,
                                   ui::MessageButtons buttons, ui::MessageIcon icon) override {
    if (buttons != ui::MessageButtons::Ok) return ui::MessageResult::No;
    posix::SendCallerMessage(text, caption, icon);
    return ui::MessageResult::Ok;
  }
  ui::PromptAnswer RunPrompt(const ui::PromptContent&) override { return ui::PromptAnswer{}; }
  void RunProgressWindow(const Text& caption,
                         const std::function<void(ui::ProgressWindow&)>& started) override {
    terminal::RunProgressWindow(caption, started);
  }
  bool ShowApplicationChooser(const Text&) override { return false; }
};

}  // namespace

Frontend& ElevatedFrontend() {
  static RelayingFrontend frontend;
  return frontend;
}

}  // namespace orvanel::platform::native

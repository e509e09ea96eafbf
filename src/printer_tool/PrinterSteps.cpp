#include "printer_tool/PrinterSteps.h"

#include "platform/NarrowMessageBox.h"
#include "printer_tool/EntryPointCall.h"
#include "printer_tool/PrinterLibrary.h"

namespace orvanel::printer {

// The results of InstallPrinter and RemovePrinter are not examined: a printer
// operation that fails inside the library still ends the step with success.

int RunInstallStep() {
  const auto library = BindPrinterLibrary();
  if (!library || !library->isInstalled) return kExitBindingFailed;
  if (CallEntryPoint(library->isInstalled, 0) != 0) CallEntryPoint(library->installPrinter, 0);
  return kExitStepRan;
}

int RunUninstallStep() {
  const auto library = BindPrinterLibrary();
  if (!library || !library->removePrinter) return kExitBindingFailed;
  CallEntryPoint(library->removePrinter, 0);
  return kExitStepRan;
}

int ReportUnknownParameter() {
  // The tool's text is narrow throughout, the message box's included.
  platform::ui::ShowNarrowMessageBox(
      "Unknown parameter passed to installer. Check NSIS script correctness.", "Duvessa",
      platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Error);
  return kExitStepRan;
}

}  // namespace orvanel::printer

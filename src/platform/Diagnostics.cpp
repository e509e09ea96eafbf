// The one place where a diagnostic line is given the program's name.
#include "platform/Diagnostics.h"

namespace orvanel::platform {

void Diagnose(std::string_view what) {
  std::string line = "orvanel: ";
  line += what;
  ReportDiagnostic(line);
}

}  // namespace orvanel::platform

// Failures that the user need not act on: what failed and why, one line each.
// Natively they go to standard error; on Windows to standard error when the process
// was given one (a GUI program started from Explorer has none), and to the debugger
// output. What the user must act on is a message box instead.
#pragma once

#include <string>
#include <string_view>

namespace orvanel::platform {

// Writes one diagnostic line, "orvanel: " and then `what` (UTF-8, without its line
// end). Every part of the program reports through this, so that the lines of several
// programs sharing a stream (an installer script's log, a terminal) say whose they are.
void Diagnose(std::string_view what);

// The backend's writer of one whole line, as it is given (UTF-8, without its line end).
// Call Diagnose instead: this is what it writes through.
void ReportDiagnostic(const std::string& line);

}  // namespace orvanel::platform

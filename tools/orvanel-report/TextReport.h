// The report as plain text, for a terminal or a file. Every field is printable ASCII
// already (the log's escapes are kept), so nothing read can reach the terminal as a
// control sequence; data version texts are quoted, as they may hold blanks or nothing.
#pragma once

#include <string>

#include "Report.h"

namespace orvanel::report {

std::string TextReport(const Report& report);

}  // namespace orvanel::report

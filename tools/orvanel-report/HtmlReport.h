// The report as one HTML page with its plots drawn in SVG (no script): installs and
// uninstalls per day, per program version and per data version, and the machines whose
// last report is an install. Every text read from a log is escaped.
#pragma once

#include <optional>
#include <string>

#include "Report.h"

namespace orvanel::report {

// Nothing only when the page template and this code disagree (a build fault).
std::optional<std::string> HtmlReport(const Report& report);

}  // namespace orvanel::report

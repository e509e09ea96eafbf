// The report page's template (templates/report.html), built into the program.
#pragma once

#include <cstddef>

namespace orvanel::report {

extern const char kReportTemplate[];
extern const size_t kReportTemplateSize;

}  // namespace orvanel::report

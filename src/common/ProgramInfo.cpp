/*
 * Formats the major and minor version numbers as ASCII text joined by a dot.
 */
#include "common/ProgramInfo.h"

#include <cstdio>

namespace orvanel {

Text ProgramVersionText() {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d.%d", kVersionMajor, kVersionMinor);
  return AsciiText(buffer);
}

}  // namespace orvanel

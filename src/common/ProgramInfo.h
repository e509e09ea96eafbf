// Facts about this build of Orvanel that requests and pages carry.
#pragma once

#include "common/Text.h"
#include "common/Version.h"

namespace orvanel {

constexpr int kVersionMajor = ORVANEL_VERSION_MAJOR;
constexpr int kVersionMinor = ORVANEL_VERSION_MINOR;

// "0.2": the program version as reported to the analytics endpoint.
Text ProgramVersionText();

// The publisher word: analytics key "pub" and a path segment of info-site pages.
inline const Text kPublisher = u"tovix";

}  // namespace orvanel

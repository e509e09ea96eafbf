// Where each setting of a run comes from. Shipping builds know only what is built in
// and what an administrator set machine-wide; builds configured for tests, staging and
// the demo also take ORVANEL_* variables from the environment, but never in an
// elevated copy, which believes nothing from the process that started it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/Text.h"

namespace orvanel {

// The environment's `environmentVariable` (not empty) where this build and process may
// take it, else the machine-wide setting `systemName`, else nothing.
std::optional<std::string> Setting(const char* environmentVariable, const std::string& systemName);

// The same without a copy, for callers that only compare it: valid until the
// environment changes (a machine-wide value, for the whole run).
std::optional<std::string_view> SettingInPlace(const char* environmentVariable,
                                               const std::string& systemName);

// Whether this build takes settings from the environment at all.
bool BuildTakesEnvironmentSettings();

// Base URLs without trailing slash: the info site (analytics, information pages) and
// the download site (catalogue, version files, update).
Text InfoSiteBase();
Text DownloadSiteBase();

}  // namespace orvanel

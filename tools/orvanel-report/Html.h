// Text made safe for HTML, and the report page's template filled in.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel::report {

// Escapes &, <, >, " and ' for element content and quoted attribute values alike.
std::string EscapeHtml(std::string_view text);

// Puts each value of `slots` in place of its "{{name}}" in `page`. Nothing when the page
// names a slot that `slots` lacks, or lacks one it has: a template and its filler that
// disagree are a fault, not a page with a hole.
std::optional<std::string> FillTemplate(std::string_view page,
                                        const std::map<std::string, std::string>& slots);

}  // namespace orvanel::report

/*
 * Escapes text for HTML and fills the {{name}} slots of a page template. FillTemplate copies the
 * page up to each slot, appends that slot's value unescaped, and goes on after the closing braces.
 * It records each name it places so that it can fail when a value is never used.
 */
#include "Html.h"

#include <set>

namespace orvanel::report {

std::string EscapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::optional<std::string> FillTemplate(std::string_view page,
                                        const std::map<std::string, std::string>& slots) {
  std::string filled;
  std::set<std::string> used;
  size_t at = 0;
  for (;;) {
    const size_t open = page.find("{{", at);
    if (open == std::string_view::npos) break;
    const size_t close = page.find("}}", open + 2);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string name(page.substr(open + 2, close - open - 2));
    const auto slot = slots.find(name);
    if (slot == slots.end()) return std::nullopt;
    filled.append(page.substr(at, open - at));
    filled += slot->second;
    used.insert(name);
    at = close + 2;
  }
  // A name placed twice counts once, so every value must appear at least once.
  if (used.size() != slots.size()) return std::nullopt;
  filled.append(page.substr(at));
  return filled;
}

}  // namespace orvanel::report

/*
 * Wraps a kainjow Mustache template: Load parses a file and keeps it, and Render fills it. Load
 * must succeed before Render. A failed Load keeps whatever was loaded before.
 */
#include "PageTemplate.h"

#include <fstream>
#include <sstream>

namespace orvanel::site {

bool PageTemplate::Load(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  if (!file || !(text << file.rdbuf())) {
    error = "cannot read the template " + path;
    return false;
  }
  auto parsed = std::make_unique<kainjow::mustache::mustache>(text.str());
  if (!parsed->is_valid()) {
    error = "the template " + path + " is not well formed: " + parsed->error_message();
    return false;
  }
  path_ = path;
  parsed_ = std::move(parsed);
  return true;
}

bool PageTemplate::Render(const TemplateData& data, std::string& out, std::string& error) {
  if (!parsed_) {
    error = "no template loaded";
    return false;
  }
  out = parsed_->render(data);
  // The parsed template records render errors as well, so its validity is checked again after each
  // render.
  if (!parsed_->is_valid()) {
    error = "the template " + path_ + " cannot be filled: " + parsed_->error_message();
    return false;
  }
  return true;
}

}  // namespace orvanel::site

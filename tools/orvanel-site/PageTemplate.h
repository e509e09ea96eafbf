// A page or configuration file made from a Mustache template file: "{{name}}" is
// replaced by a value escaped for HTML, "{{#list}}...{{/list}}" repeats for each item.
#pragma once

#include <kainjow/mustache.hpp>

#include <memory>
#include <string>

namespace orvanel::site {

using TemplateData = kainjow::mustache::data;

class PageTemplate {
 public:
  // Reads and parses the template; false with `error` set when it cannot be read or is
  // not a well-formed template.
  bool Load(const std::string& path, std::string& error);
  // The filled template; false with `error` set when the data cannot fill it.
  bool Render(const TemplateData& data, std::string& out, std::string& error);

 private:
  std::string path_;
  std::unique_ptr<kainjow::mustache::mustache> parsed_;
};

}  // namespace orvanel::site

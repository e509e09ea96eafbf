// A folder of a site written whole or not at all: files go into a new folder beside the
// destination, which replaces the destination only once everything is written.
#pragma once

#include <string>

namespace orvanel::site {

class SiteFolder {
 public:
  SiteFolder() = default;
  SiteFolder(const SiteFolder&) = delete;
  SiteFolder& operator=(const SiteFolder&) = delete;
  // Removes the unfinished folder when Commit was not reached.
  ~SiteFolder();

  // Makes the new folder beside `destination` (whose parent must exist).
  bool Begin(const std::string& destination, std::string& error);
  // Writes `relative` (folders made as needed) with `content`.
  bool Write(const std::string& relative, const std::string& content, std::string& error);
  // Puts the new folder in the destination's place, removing what was there.
  bool Commit(std::string& error);

  const std::string& staging() const { return staging_; }

 private:
  std::string destination_;
  std::string staging_;
};

}  // namespace orvanel::site

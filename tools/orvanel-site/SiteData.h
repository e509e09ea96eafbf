// What both sites are built from: the types shared-mime-info describes, the system's
// type list, and the applications' declarations, brought together by extension.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MimeDatabase.h"

namespace orvanel::site {

struct SiteData {
  // Every type, described or only named by the type list, by its canonical name.
  std::map<std::string, MimeType> types;
  // The catalogue: each extension (sorted bytewise) and the canonical names of its
  // types, the described ones first, each once.
  std::map<std::string, std::vector<std::string>> extensions;
  // Type -> the catalogue extensions that name it, in catalogue order.
  std::map<std::string, std::vector<std::string>> typeExtensions;
  // Type -> the applications that declare it (under its name or an alias).
  std::map<std::string, std::set<std::string>> applications;
  // The languages that some type's name is translated into (xml:lang values).
  std::set<std::string> languages;
};

// Brings the three sources together. Extensions in `excluded` (lower case) are left out
// of the catalogue; a type-list name that shared-mime-info gives as an alias counts as
// the type it stands for.
SiteData BuildSiteData(std::vector<MimeType> described,
                       const std::vector<std::pair<std::string, std::string>>& listed,
                       const std::map<std::string, std::set<std::string>>& applications,
                       const std::set<std::string>& excluded);

// Whether `language` is an xml:lang value this site can use as a folder and page name
// (letters, then letters, "_" or "@").
bool IsUsableLanguage(const std::string& language);

}  // namespace orvanel::site

/*
 * Merges the three sources into SiteData in stages. Described types come first, with their aliases
 * mapped to canonical names. Next come the type list's pairs, resolved through those aliases. Then
 * the catalogue is built by extension, followed by its reverse by type, and the applications are
 * resolved the same way.
 */
#include "SiteData.h"

#include <algorithm>

namespace orvanel::site {
namespace {

void AddOnce(std::vector<std::string>& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

bool IsUsableLanguage(const std::string& language) {
  // At most 16 bytes, starting with a letter: "pt_BR" and "sr@latin" pass, while "zh-TW" fails on
  // its "-".
  if (language.empty() || language.size() > 16) return false;
  if (!((language[0] >= 'a' && language[0] <= 'z') || (language[0] >= 'A' && language[0] <= 'Z')))
    return false;
  for (const char c : language) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != '_' && c != '@') return false;
  }
  return true;
}

SiteData BuildSiteData(std::vector<MimeType> described,
                       const std::vector<std::pair<std::string, std::string>>& listed,
                       const std::map<std::string, std::set<std::string>>& applications,
                       const std::set<std::string>& excluded) {
  SiteData data;
  std::map<std::string, std::string> canonical;  // name or alias -> canonical name
  // Extensions in the order their types are read: shared-mime-info's first.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (auto& type : described) {
    // Recorded before the duplicate check, so a second description's extensions also reach the
    // catalogue.
    for (const auto& extension : type.extensions) pairs.emplace_back(type.name, extension);
    // A type described twice (a second package) adds to the first description.
    if (data.types.count(type.name)) {
      MimeType& first = data.types[type.name];
      for (const auto& extension : type.extensions) AddOnce(first.extensions, extension);
      // Of a second description only the extensions are kept; its translations, parents and
      // aliases are dropped.
      continue;
    }
    canonical[type.name] = type.name;
    // emplace keeps the first mapping when two types claim one alias.
    for (const auto& alias : type.aliases) canonical.emplace(alias, type.name);
    for (auto it = type.translations.begin(); it != type.translations.end();) {
      if (IsUsableLanguage(it->first)) {
        data.languages.insert(it->first);
        ++it;
      } else {
        // Dropped so that no translation can become an unusable folder or page name.
        it = type.translations.erase(it);
      }
    }
    data.types.emplace(type.name, std::move(type));
  }
  for (const auto& [name, extension] : listed) {
    const auto known = canonical.find(name);
    const std::string& type = known == canonical.end() ? name : known->second;
    if (!data.types.count(type)) {
      // A name that is neither described nor an alias gets a bare type, which the pages then show
      // by its MIME name.
      MimeType only;
      only.name = type;
      data.types.emplace(type, std::move(only));
      canonical[type] = type;
    }
    AddOnce(data.types[type].extensions, extension);
    pairs.emplace_back(type, extension);
  }
  for (const auto& [type, extension] : pairs) {
    // Excluded extensions stay in the types' own extensions lists; they only leave the catalogue.
    if (excluded.count(extension)) continue;
    AddOnce(data.extensions[extension], type);
  }
  for (const auto& [extension, types] : data.extensions) {
    // Iterating the sorted catalogue puts each type's extensions in bytewise order.
    for (const auto& type : types) data.typeExtensions[type].push_back(extension);
  }
  for (const auto& [declared, names] : applications) {
    const auto known = canonical.find(declared);
    // Declarations for types that no source knows are dropped.
    if (known == canonical.end()) continue;
    data.applications[known->second].insert(names.begin(), names.end());
  }
  return data;
}

}  // namespace orvanel::site

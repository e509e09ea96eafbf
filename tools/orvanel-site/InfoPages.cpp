/*
 * Writes the info site's pages from the templates folder into a SiteFolder. WriteInfoPages loads
 * all four templates first. Then, for each catalogue extension, it renders three kinds of page: an
 * English page about its types, a page of the programs that declare them, and one about page per
 * language in which some type's name reads differently from English. The unknown-extension and
 * privacy pages and a copy of style.css come last. PageWriter joins template names to the
 * templates folder and puts every output under info/. Pages link to each other by relative
 * addresses, and the first failing template or file stops the run with `error` set.
 */
#include "InfoPages.h"

#include "PageTemplate.h"

#include <fstream>
#include <set>
#include <sstream>

namespace orvanel::site {
namespace {

using kainjow::mustache::list;
using kainjow::mustache::object;

// The HTML lang value of an xml:lang one: "pt_BR" is "pt-BR", "sr@latin" is "sr-Latn".
std::string HtmlLanguage(const std::string& language) {
  std::string tag;
  for (size_t i = 0; i < language.size(); ++i) {
    if (language.compare(i, 6, "@latin") == 0) {
      tag += "-Latn";
      // Five here plus the loop's own step skip all six bytes of "@latin".
      i += 5;
    } else {
      // Other "@" modifiers only lose the sign: "ca@valencia" gives "ca-valencia".
      tag += language[i] == '_' || language[i] == '@' ? '-' : language[i];
    }
  }
  return tag;
}

// The extension is percent-encoded so that any byte outside letters, digits and "-._~" stays a
// valid path segment: for "type" and "c++" the result is "../../type/c%2B%2B/tovix".
std::string PageAddress(const char* kind, const std::string& extension) {
  // Relative to a page at <kind>/<ext>/tovix, so that a site below a path works too.
  return std::string("../../") + kind + "/" + PercentEncode(extension) + "/" + kPublisherWord;
}

// The type's name in `language` when translated, else its English name, else its MIME name.
std::string TypeName(const MimeType& type, const std::string& language) {
  // An empty language skips the translations, which is how the English name is asked for.
  if (!language.empty()) {
    const auto translated = type.translations.find(language);
    if (translated != type.translations.end()) return translated->second;
  }
  // A type known only from the system's type list has no comment, so it is shown by its MIME name.
  return type.comment.empty() ? type.name : type.comment;
}

// Null when `name` is not a key of data.types, such as a parent that no source describes.
const MimeType* Find(const SiteData& data, const std::string& name) {
  const auto found = data.types.find(name);
  return found == data.types.end() ? nullptr : &found->second;
}

// Fills one type's block of an extension page. expanded_acronym appears only together with an
// acronym. other_extensions lists the type's other catalogue extensions with links to their pages.
// Each parent is named in `language` when it is a known type, else by its MIME name. A key is set
// only when there is something to show, so the template's section for it stays empty otherwise.
TemplateData AboutType(const SiteData& data, const MimeType& type, const std::string& extension,
                       const std::string& language) {
  object about{{"name", TypeName(type, language)}, {"mime", type.name}};
  if (!type.acronym.empty()) {
    about["acronym"] = type.acronym;
    if (!type.expandedAcronym.empty()) about["expanded_acronym"] = type.expandedAcronym;
  }
  list others;
  const auto catalogued = data.typeExtensions.find(type.name);
  if (catalogued != data.typeExtensions.end()) {
    for (const auto& other : catalogued->second) {
      // The page's own extension is left out of its own list.
      if (other != extension)
        others.push_back(object{{"extension", other}, {"href", PageAddress("extension", other)}});
    }
  }
  if (!others.empty()) about["other_extensions"] = others;
  list parents;
  for (const auto& parent : type.parents) {
    const MimeType* known = Find(data, parent);
    parents.push_back(object{{"name", known ? TypeName(*known, language) : parent},
                             {"mime", parent}});
  }
  if (!parents.empty()) about["parents"] = parents;
  // Mustache booleans, so the template can show or hide a section depending on whether the type
  // has content rules.
  about["by_content"] = type.recognisedByContent ? TemplateData::type::bool_true
                                                 : TemplateData::type::bool_false;
  return about;
}

TemplateData ExtensionPage(const SiteData& data, const std::string& extension,
                           const std::vector<std::string>& types, const std::string& language) {
  list about;
  // Each catalogued name is a key of data.types, since BuildSiteData adds every type it
  // catalogues, so at() finds it.
  for (const auto& name : types) about.push_back(AboutType(data, data.types.at(name), extension, language));
  // No language means the English page, marked "en".
  return object{{"extension", extension},
                {"language", language.empty() ? "en" : HtmlLanguage(language)},
                {"types", about},
                {"search_href", PageAddress("type", extension)}};
}

// Fills the programs page, always in English: for each type, the applications declared for it and
// a search query. A type with no declaring application gets no programs key.
TemplateData TypePage(const SiteData& data, const std::string& extension,
                      const std::vector<std::string>& types) {
  list entries;
  for (const auto& name : types) {
    const MimeType& type = data.types.at(name);
    object entry{{"name", TypeName(type, "")}, {"mime", type.name}};
    list programs;
    const auto declared = data.applications.find(name);
    if (declared != data.applications.end()) {
      for (const auto& program : declared->second) programs.push_back(object{{"name", program}});
    }
    if (!programs.empty()) entry["programs"] = programs;
    // Encoded because it goes into a link: "application/pdf .pdf software" becomes
    // "application%2Fpdf%20.pdf%20software".
    entry["search_query"] = PercentEncode(type.name + " ." + extension + " software");
    entries.push_back(entry);
  }
  return object{{"extension", extension},
                {"extension_query", PercentEncode("." + extension + " file")},
                {"types", entries},
                {"about_href", PageAddress("extension", extension)}};
}

// Holds the templates folder and a reference to the output folder, which must outlive it; every
// page goes under info/ of that folder.
class PageWriter {
 public:
  PageWriter(const std::string& templates, SiteFolder& folder) : templates_(templates), folder_(folder) {}

  bool Load(PageTemplate& page, const char* name, std::string& error) {
    return page.Load(templates_ + "/" + name, error);
  }

  // A file of the templates folder served as it is.
  bool Copy(const std::string& name, std::string& error) {
    std::ifstream file(templates_ + "/" + name, std::ios::binary);
    std::ostringstream content;
    // Read as binary and whole, so the stylesheet is written byte for byte.
    if (!file || !(content << file.rdbuf())) {
      error = "cannot read " + templates_ + "/" + name;
      return false;
    }
    return folder_.Write("info/" + name, content.str(), error);
  }

  bool Write(PageTemplate& page, const TemplateData& data, const std::string& path,
             std::string& error) {
    std::string html;
    // Nothing is written when rendering fails, since && stops before the write.
    return page.Render(data, html, error) && folder_.Write("info/" + path, html, error);
  }

 private:
  std::string templates_;
  SiteFolder& folder_;
};

}  // namespace

// Each byte outside the unreserved set becomes "%" and two upper-case hex digits: "+" (0x2B) gives
// "%2B", and a UTF-8 byte 0xC3 gives "%C3".
std::string PercentEncode(const std::string& text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    // Taken as unsigned so that a byte above 0x7F gives a table index of 8 to 15 below, not a
    // negative one.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (unreserved) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHexDigits[byte >> 4]);
      encoded.push_back(kHexDigits[byte & 0x0F]);
    }
  }
  return encoded;
}

bool WriteInfoPages(const SiteData& data, const std::string& templates, SiteFolder& folder,
                    std::string& error) {
  PageWriter writer(templates, folder);
  PageTemplate about, search, unknown, privacy;
  // All templates are loaded before any page is written, so a missing or broken template means no
  // page is written.
  if (!writer.Load(about, "extension.html", error) || !writer.Load(search, "type.html", error) ||
      !writer.Load(unknown, "unknown-extension.html", error) ||
      !writer.Load(privacy, "privacy.html", error))
    return false;
  // Gives paths such as "extension/pdf/tovix".
  const std::string page = std::string("/") + kPublisherWord;
  for (const auto& [extension, types] : data.extensions) {
    if (!writer.Write(about, ExtensionPage(data, extension, types, ""),
                      "extension/" + extension + page, error) ||
        !writer.Write(search, TypePage(data, extension, types), "type/" + extension + page, error))
      return false;
    // A page in each language that names one of its types otherwise than English does.
    std::set<std::string> languages;
    for (const auto& name : types) {
      const MimeType& type = data.types.at(name);
      for (const auto& [language, translated] : type.translations) {
        // Compared with the name the English page shows, so a translation equal to it adds no
        // page. The set keeps one page per language even when several types are translated into
        // it.
        if (translated != TypeName(type, "")) languages.insert(language);
      }
    }
    for (const auto& language : languages) {
      // The language folder takes the xml:lang value as it is, such as "pt_BR"; the nginx
      // configuration's language map is built from these folder names.
      if (!writer.Write(about, ExtensionPage(data, extension, types, language),
                        "i18n/" + language + "/" + extension, error))
        return false;
    }
  }
  // The unknown-extension and privacy pages take no data, so both render from one empty object.
  const TemplateData none = object{};
  return writer.Write(unknown, none, "unknown-extension", error) &&
         writer.Write(privacy, none, "privacy", error) &&
         writer.Copy("style.css", error);
}

}  // namespace orvanel::site

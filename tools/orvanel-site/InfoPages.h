// The info site's pages, each filled from a template of the templates folder:
//   extension/<ext>/tovix   about the type (extension.html), in English
//   i18n/<language>/<ext>   the same with the type's name in a language that
//                           shared-mime-info translates it into (where that differs
//                           from English), served by the web server in the place of
//                           extension/<ext>/tovix to a visitor who asks for the language
//   type/<ext>/tovix        the programs known to open it (type.html)
//   unknown-extension       for an extension the catalogue does not list
//   privacy                 what each request to the sites carries
//   style.css               the pages' look, copied as it is
#pragma once

#include <string>

#include "SiteData.h"
#include "SiteFolder.h"

namespace orvanel::site {

// The word that ends every page's address, after the extension.
inline constexpr char kPublisherWord[] = "tovix";

// Writes every page into `folder`; false with `error` set at the first template or file
// that fails.
bool WriteInfoPages(const SiteData& data, const std::string& templates, SiteFolder& folder,
                    std::string& error);

// Every byte outside ASCII letters, digits and "-._~" as %XX, as the program encodes an
// extension in a page's address.
std::string PercentEncode(const std::string& text);

}  // namespace orvanel::site

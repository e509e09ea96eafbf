// What the desktop calls files of an extension: the MIME database's type for the name,
// or, for an extension it does not know, the type Orvanel's own MIME package gives it.
#pragma once

#include <optional>
#include <string>

#include "common/Text.h"

namespace orvanel::platform::posix {

// The extension as a MIME package and a desktop file can carry it: lower case ASCII
// letters, digits and "+-_." (not first), at most 100 characters. Nothing for any other
// extension, which the desktop is then not told of: the catalogue is outside input.
std::optional<std::string> DesktopExtension(const Text& extension);

// The content type the MIME database gives a file named "*.<extension>" by its name
// alone; "application/octet-stream" when it does not know the name.
std::string ContentTypeOfExtension(const Text& extension);

// Orvanel's own type for an extension the MIME database does not know.
std::string OwnTypeOf(const std::string& desktopExtension);

// Whether the type is one that Orvanel's MIME package gives, rather than the MIME
// database's own: unknown, or only known through Orvanel's package.
bool IsOwnType(const std::string& type, const std::string& desktopExtension);

// Whether a type name read from the MIME database can stand in a desktop file's list.
bool IsPlainTypeName(const std::string& type);

}  // namespace orvanel::platform::posix

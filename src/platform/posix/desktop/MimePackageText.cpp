/*
 * Builds the shared-mime-info XML for Orvanel's package, one mime-type element for each extension,
 * in the order given.
 */
#include "platform/posix/desktop/MimePackageText.h"

#include "platform/posix/desktop/ExtensionTypes.h"

namespace orvanel::platform::posix {

std::string MimePackageText(const std::vector<std::string>& extensions) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- Written by Orvanel's registration and removed by its unregistration. -->\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  // "xyz" gets the type kOwnTypePrefix + "xyz", the comment ".xyz file" and the glob "*.xyz"; an
  // empty list gives a mime-info element with no types.
  for (const std::string& extension : extensions) {
    text += "  <mime-type type=\"" + OwnTypeOf(extension) +
            "\">\n"
            "    <comment>." +
            extension +
            " file</comment>\n"
            "    <glob pattern=\"*." +
            extension +
            "\"/>\n"
            "  </mime-type>\n";
  }
  return text + "</mime-info>\n";
}

}  // namespace orvanel::platform::posix

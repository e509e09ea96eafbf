// The publisher's check of a catalogue before it is released: the program's own reader
// must take every line of it, and it must list something.
#pragma once

#include <cstdio>
#include <string>

namespace orvanel::tools {

struct CatalogueVerdict {
  bool accepted = false;
  size_t extensions = 0;  // the lines the program registers (repeats counted)
  std::string problem;    // when refused: what is wrong, with the line's number
};

// Reads `file` from its start. Refused: a file whose first line is not the catalogue's
// header "extensions" (any other file would be read as a list of odd extensions), a line
// that the program's reader would pass over (too long, a backslash or a control
// character), a line with an upper-case letter (the dangerous types are matched in lower
// case only), a file that lists nothing, and a file that cannot be read to its end.
CatalogueVerdict CheckCatalogue(std::FILE* file);

}  // namespace orvanel::tools

// The program's string table, written once. The C++ frontends expand it into
// a lookup table; the Windows resource script expands it into a STRINGTABLE.
// "%EXT%" marks where the prompt puts the extension.
#pragma once

// Each entry is X(id, text), and the includer defines X to turn entries into whatever it needs.
// Ids run from 102 to 121 with none repeated. A text split over lines, as in entry 103, is one
// string, because adjacent literals join. Every line but the last ends in a backslash, so a new
// entry added after 121 needs one put on the line before it. The "%EXT%" marker appears only in
// entries 107 and 109.
#define ORVANEL_STRING_TABLE(X)                                                              \
  X(102, "Orvanel")                                                                          \
  X(103, "Orvanel finds information about the file types on your system and provides the "  \
         "software needed to open them.")                                                    \
  X(104, "File:")                                                                            \
  X(105, "What would you like to do?")                                                       \
  X(106, "Search the web for software to open the file")                                     \
  X(107, "Read and learn about .%EXT% file")                                                 \
  X(108, "Open using software already on your computer")                                     \
  X(109, "Do not show again for .%EXT% file")                                                \
  X(110, "OK")                                                                               \
  X(111, "Update Orvanel")                                                                   \
  X(112, "Download and install the latest version of Orvanel?")                              \
  X(113, "Open with")                                                                        \
  X(114, "The downloaded update could not be verified. Nothing was installed.")            \
  X(115, "The update could not be downloaded. Nothing was installed; try again later.")     \
  X(116, "Tracking has been turned off")                                                     \
  X(117, "Tracking has been turned on")                                                      \
  X(118, "Error while turning tracking off")                                                 \
  X(119, "Failed to turn on tracking.\n\nWas it turned off?")                                \
  X(120, "One or more unassociations failed")                                                \
  X(121, "Error")

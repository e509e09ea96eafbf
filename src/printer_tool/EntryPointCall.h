// Calls into the outside printer library.
#pragma once

#include <cstdint>

#include "printer_tool/PrinterLibrary.h"

namespace orvanel::printer {

// Calls the entry point with its one argument and returns its answer, whichever
// calling convention the library was built with. On 32-bit x86 a __cdecl function
// leaves its argument on the stack for the caller to remove and a __stdcall one
// removes it itself; both are exported under the bare name (the latter through a
// module-definition file), so the name does not tell. The call keeps the stack
// pointer in a register that both conventions preserve and restores it afterwards.
int32_t CallEntryPoint(PrinterEntryPoint entryPoint, int32_t argument);

}  // namespace orvanel::printer

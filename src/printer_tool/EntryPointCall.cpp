#include "printer_tool/EntryPointCall.h"

namespace orvanel::printer {

int32_t CallEntryPoint(PrinterEntryPoint entryPoint, int32_t argument) {
#if defined(__i386__)
  int32_t result;
  // esi is callee-saved in both conventions; eax, ecx and edx are the callee's to
  // change. Whatever the callee did with its argument, esp is back where it was.
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "pushl %[argument]\n\t"
      "call *%[entryPoint]\n\t"
      "movl %%esi, %%esp"
      : "=a"(result)
      : [entryPoint] "r"(entryPoint), [argument] "r"(argument)
      : "ecx", "edx", "esi", "memory", "cc");
  return result;
#else
  // Other targets have one calling convention.
  return entryPoint(argument);
#endif
}

}  // namespace orvanel::printer

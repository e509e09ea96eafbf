# Delay-loaded system libraries for the 64-bit Windows build. A program that imports user32,
# shell32 or crypt32 (which imports user32) attaches to the desktop as it starts; under
# Wine its end then waits for the desktop's window process to give up (over a second),
# and on any system the libraries are loaded for nothing in a run that shows no window.
# A delay-load library resolves each function on its first call instead (LoadLibraryA
# and GetProcAddress, through the runtime's __delayLoadHelper2).
#
# orvanel_delay_load(<target> <dll base name> <function>...) makes the static library
# target <target> whose symbols are the named functions of <dll>.dll, delay-loaded.
# Link it before the plain import library; a function not named here still comes from
# the plain import library, loaded at start.
#
# Only for x86_64: binutils' 32-bit delay-load thunks come out of the link with their
# import slots zeroed (a call jumps to address 0), so the i686 build imports these
# libraries plainly and loads them at start.
function(orvanel_delay_load target dll)
  if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${dll})
    return()
  endif()
  set(import_library /usr/${ORVANEL_TRIPLET}/lib/lib${dll}.a)
  if(NOT EXISTS ${import_library})
    message(FATAL_ERROR "No import library ${import_library} to delay-load ${dll}.dll from")
  endif()
  # The 32-bit names carry their argument size (MessageBoxW@16): take them from the
  # toolchain's own import library.
  execute_process(COMMAND ${CMAKE_NM} ${import_library} OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE nm_result)
  if(NOT nm_result EQUAL 0)
    message(FATAL_ERROR "${CMAKE_NM} could not read ${import_library}")
  endif()
  set(definitions "LIBRARY ${dll}.dll\nEXPORTS\n")
  foreach(function IN LISTS ARGN)
    string(REGEX MATCH " I __imp__?(${function}(@[0-9]+)?)\n" found "${symbols}")
    if(NOT found)
      message(FATAL_ERROR "${dll}.dll has no function ${function} in ${import_library}")
    endif()
    string(APPEND definitions "  ${CMAKE_MATCH_1}\n")
  endforeach()
  set(def_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
  file(WRITE ${def_file} "${definitions}")
  set(library ${CMAKE_CURRENT_BINARY_DIR}/lib${target}.a)
  add_custom_command(OUTPUT ${library}
    COMMAND ${ORVANEL_TRIPLET}-dlltool --kill-at --input-def ${def_file} --dllname ${dll}.dll
            --output-delaylib ${library}
    DEPENDS ${def_file} VERBATIM)
  add_custom_target(${target}_build DEPENDS ${library})
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${library})
  add_dependencies(${target} ${target}_build)
endfunction()

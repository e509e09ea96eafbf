# Run by `cmake --install` before it writes anything (see Packaging.cmake).
#
# The action names the program by the prefix given at configure time: an install under
# another prefix would leave an action that no pkexec request matches.
if(NOT CMAKE_INSTALL_PREFIX STREQUAL ORVANEL_CONFIGURED_PREFIX)
  message(FATAL_ERROR "This build was configured for the prefix ${ORVANEL_CONFIGURED_PREFIX}: "
    "its polkit action names ${ORVANEL_INSTALLED_PROGRAM}. Configure again with "
    "-DCMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX} to install there.")
endif()

# Without the action nothing can be elevated: better nothing installed than that.
set(folder "$ENV{DESTDIR}${ORVANEL_POLKIT_ACTIONS_DIR}")
while(NOT EXISTS "${folder}")
  get_filename_component(folder "${folder}" DIRECTORY)
endwhile()
execute_process(COMMAND test -w "${folder}" RESULT_VARIABLE not_writable)
if(not_writable)
  message(FATAL_ERROR "Orvanel's polkit action goes to ${ORVANEL_POLKIT_ACTIONS_DIR}, the only "
    "folder polkitd reads, and this user cannot write there: install as root, or into a "
    "DESTDIR to make a package.")
endif()

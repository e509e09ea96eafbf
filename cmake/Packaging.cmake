# What `cmake --install` and the Debian package (`make deb`, CPack) put where, natively.
#
# pkexec runs the root copy only through our polkit action, and polkitd reads actions
# only from /usr/share/polkit-1/actions, whatever the prefix: the action goes there and
# names the program installed under this prefix. Settings and state are the programs'
# own fixed folders (/etc/orvanel, /var/lib/orvanel).
include(GNUInstallDirs)

set(ORVANEL_POLKIT_ACTIONS_DIR /usr/share/polkit-1/actions)
set(ORVANEL_INSTALLED_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}/orvanel)
if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_FULL_BINDIR}" OR CMAKE_INSTALL_FULL_BINDIR MATCHES "[<>&\"' ]")
  message(FATAL_ERROR "Orvanel's polkit action must name the installed program by a plain "
    "absolute path, and '${CMAKE_INSTALL_FULL_BINDIR}' is not one: choose another "
    "CMAKE_INSTALL_PREFIX (e.g. /usr or /usr/local).")
endif()
configure_file(${PROJECT_SOURCE_DIR}/src/resources/org.orvanel.policy.in
  ${PROJECT_BINARY_DIR}/org.orvanel.policy @ONLY)

# Before anything is written, the install checks that the action will name the program it
# installs and can go where polkitd reads it (cmake/InstallChecks.cmake).
install(CODE "set(ORVANEL_CONFIGURED_PREFIX \"${CMAKE_INSTALL_PREFIX}\")
  set(ORVANEL_INSTALLED_PROGRAM \"${ORVANEL_INSTALLED_PROGRAM}\")
  set(ORVANEL_POLKIT_ACTIONS_DIR \"${ORVANEL_POLKIT_ACTIONS_DIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallChecks.cmake)

install(TARGETS orvanel orvanel-reg duvessa_printer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/org.orvanel.policy DESTINATION ${ORVANEL_POLKIT_ACTIONS_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/orvanel.conf DESTINATION /etc/orvanel
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Root's alone to write; everyone reads the store in it.
install(DIRECTORY DESTINATION /var/lib/orvanel
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(docs ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvanel)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES
  DESTINATION ${docs})

# The desktop's own data for Orvanel (desktop file, MIME package), when the desktop
# projection provides files to install: list them in ORVANEL_DESKTOP_FILES
# ("<file>|<destination below the data root>" entries).
foreach(entry IN LISTS ORVANEL_DESKTOP_FILES)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 destination)
  install(FILES ${file} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/${destination})
endforeach()

# The Debian package: what Debian's tools expect beside the files above.
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
  ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/debian/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog)
set(manuals)
foreach(program orvanel orvanel-reg duvessa_printer)
  set(manual ${PROJECT_BINARY_DIR}/debian/${program}.1.gz)
  add_custom_command(OUTPUT ${manual}
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1 > ${manual}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1)
  list(APPEND manuals ${manual})
endforeach()
add_custom_target(orvanel_debian_docs ALL
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz ${manuals})
install(FILES ${manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
  "Orvanel maintainers <maintainers@users.noreply.c-seed-0b93a83e.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "opens the files nothing else on the machine opens")
# CPack puts the summary first and indents these lines; an empty line becomes " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Orvanel registers itself for the file types that no installed application
opens. When such a file is opened it offers to search the web for software for
the type, to read about the type, or to open the file with an installed
program, and it keeps its catalogue of extensions and itself up to date.

duvessa_printer adds or removes a virtual PDF printer through an outside
library; orvanel-reg inspects and edits Orvanel's registration store.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded on first use, so dpkg-shlibdeps does not see them; pkexec and polkitd grant the
# root copy, xdg-open opens the browser, and the desktop's MIME database and desktop file
# cache are refreshed by shared-mime-info's and desktop-file-utils' tools after -i and -r.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libcurl4, libssl3, pkexec, polkitd, xdg-utils, shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles
  ${PROJECT_SOURCE_DIR}/packaging/debian/prerm ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz
  ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${docs})
include(CPack)

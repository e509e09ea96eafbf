# The publisher this build carries: its download site, its info site and the public
# key that its update manifests are signed with. They are read from one file,
# ORVANEL_PUBLISHER, and from nowhere else: the programs' built-in settings, the
# installer's defines and the release step all take them from here.
#
# The file holds "name=value" lines (download_site, info_site, update_key), blank lines
# and "#" comments; update_key is a path relative to the file's folder.
set(ORVANEL_PUBLISHER ${PROJECT_SOURCE_DIR}/publisher/placeholder.conf CACHE FILEPATH
  "The publisher file: download site, info site and update key of this build")

function(orvanel_read_publisher file)
  if(NOT IS_ABSOLUTE "${file}")
    set(file ${PROJECT_SOURCE_DIR}/${file})
  endif()
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "The publisher file ${file} (ORVANEL_PUBLISHER) does not exist")
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#.*)?$")
      continue()
    endif()
    if(NOT line MATCHES "^(download_site|info_site|update_key)=(.+)$")
      message(FATAL_ERROR "${file}: not a publisher setting: '${line}' "
        "(download_site=, info_site= or update_key= lines)")
    endif()
    if(DEFINED seen_${CMAKE_MATCH_1})
      message(FATAL_ERROR "${file}: ${CMAKE_MATCH_1} is given twice")
    endif()
    set(seen_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endforeach()
  foreach(name download_site info_site update_key)
    if(NOT DEFINED seen_${name})
      message(FATAL_ERROR "${file}: no ${name}= line")
    endif()
  endforeach()
  # The sites end up in C++ string literals and in NSIS defines: plain URL characters
  # only, and no trailing slash (the programs append "/path").
  foreach(name download_site info_site)
    if(NOT seen_${name} MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~-]+)*$")
      message(FATAL_ERROR "${file}: ${name} must be an http or https base URL without a "
        "trailing slash, quotes or spaces: '${seen_${name}}'")
    endif()
  endforeach()
  get_filename_component(folder ${file} DIRECTORY)
  get_filename_component(key ${seen_update_key} ABSOLUTE BASE_DIR ${folder})
  if(NOT EXISTS "${key}")
    message(FATAL_ERROR "${file}: the update key ${key} does not exist")
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${key})
  file(READ ${key} pem)
  if(NOT pem MATCHES "^-----BEGIN PUBLIC KEY-----\n[A-Za-z0-9+/=\n]+-----END PUBLIC KEY-----\n?$")
    message(FATAL_ERROR "${file}: the update key ${key} must be the public half alone, "
      "as 'openssl pkey -pubout' writes it")
  endif()
  set(ORVANEL_PUBLISHER_DOWNLOAD_SITE ${seen_download_site} PARENT_SCOPE)
  set(ORVANEL_PUBLISHER_INFO_SITE ${seen_info_site} PARENT_SCOPE)
  set(ORVANEL_PUBLISHER_UPDATE_KEY_PEM "${pem}" PARENT_SCOPE)
endfunction()

orvanel_read_publisher(${ORVANEL_PUBLISHER})
# What this build carries, for the release step and the tests: the sites, and a copy of
# the key exactly as it is built in.
set(ORVANEL_PUBLISHER_UPDATE_KEY ${PROJECT_BINARY_DIR}/publisher/update-key.pem)
file(WRITE ${ORVANEL_PUBLISHER_UPDATE_KEY} "${ORVANEL_PUBLISHER_UPDATE_KEY_PEM}")
file(WRITE ${PROJECT_BINARY_DIR}/publisher/publisher.txt
  "download_site=${ORVANEL_PUBLISHER_DOWNLOAD_SITE}\n"
  "info_site=${ORVANEL_PUBLISHER_INFO_SITE}\n"
  "update_key=${ORVANEL_PUBLISHER_UPDATE_KEY}\n")
message(STATUS "Publisher: ${ORVANEL_PUBLISHER_DOWNLOAD_SITE} and ${ORVANEL_PUBLISHER_INFO_SITE}")

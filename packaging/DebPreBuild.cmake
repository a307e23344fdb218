# Run by cpack on the staged files, before it makes the package (CPACK_PRE_BUILD_SCRIPTS).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

# The copyright file holds the licence already, and Debian wants it there alone.
file(REMOVE ${staged}/share/doc/mazemap/LICENSE)

# What lintian is told to pass over, and why; only the package has it. A package is for the
# release that builds it, and Debian 12's lintian neither runs the validator nor knows the
# tag, which it would report as an error.
set(mazemap_release_lintian_knows_tag ON)
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release os_release REGEX "^(ID|VERSION_ID)=")
  if(os_release MATCHES "ID=\"?debian\"?(;|$)" AND os_release MATCHES "VERSION_ID=\"?([0-9]+)")
    if(CMAKE_MATCH_1 LESS 13)
      set(mazemap_release_lintian_knows_tag OFF)
    endif()
  endif()
endif()
if(mazemap_release_lintian_knows_tag)
  file(MAKE_DIRECTORY ${staged}/share/lintian/overrides)
  file(COPY_FILE ${CPACK_MAZEMAP_SOURCE_DIR}/packaging/mazemap.lintian-overrides
       ${staged}/share/lintian/overrides/mazemap)
  file(CHMOD ${staged}/share/lintian/overrides/mazemap PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

# CPack's strip leaves the compiler's .comment and the .note section in; Debian's strip takes
# them out, as they serve nothing at run time.
if(CPACK_STRIP_FILES AND CPACK_MAZEMAP_STRIP)
  execute_process(COMMAND ${CPACK_MAZEMAP_STRIP} --remove-section=.comment --remove-section=.note
                          ${staged}/bin/mazemap RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_MAZEMAP_STRIP} could not take .comment and .note out of the program")
  endif()
endif()

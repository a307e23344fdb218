# Run by cpack on the staged files, before it makes the package (CPACK_PRE_BUILD_SCRIPTS).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

# The copyright file holds the licence already, and Debian wants it there alone.
file(REMOVE ${staged}/share/doc/mazemap/LICENSE)

# CPack's strip leaves the compiler's .comment and the .note section in; Debian's strip takes
# them out, as they serve nothing at run time.
if(CPACK_STRIP_FILES AND CPACK_MAZEMAP_STRIP)
  execute_process(COMMAND ${CPACK_MAZEMAP_STRIP} --remove-section=.comment --remove-section=.note
                          ${staged}/bin/mazemap RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_MAZEMAP_STRIP} could not take .comment and .note out of the program")
  endif()
endif()

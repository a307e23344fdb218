# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE).
# The Debian package's Depends names the libraries that the program links only
# when dpkg-shlibdeps finds their packages; without it the package would install
# on a machine that lacks them, so none is made.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(MAZEMAP_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT MAZEMAP_DPKG_SHLIBDEPS)
    message(FATAL_ERROR
            "dpkg-shlibdeps (Debian's dpkg-dev) is missing; it finds the packages of the libraries that the "
            "program links. Run ./scripts/deps package, then cpack again.")
  endif()
endif()

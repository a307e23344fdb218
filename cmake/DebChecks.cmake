# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE).
# The Debian package's Depends names the libraries that the program links only
# when dpkg-shlibdeps finds their packages (CPack picks the files to ask it about
# with file); without them the package would install on a machine that lacks the
# libraries, so none is made.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(MAZEMAP_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(MAZEMAP_FILE file)
  if(NOT MAZEMAP_DPKG_SHLIBDEPS OR NOT MAZEMAP_FILE)
    message(FATAL_ERROR
            "dpkg-shlibdeps (Debian's dpkg-dev) or file is missing; they find the packages of the libraries "
            "that the program links. Run ./scripts/deps package, then cpack again.")
  endif()
endif()

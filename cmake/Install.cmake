# Install rules and the packages that CPack makes from them.
#   cmake --install build --prefix /usr/local
#   cd build && cpack -G DEB
include(GNUInstallDirs)

install(TARGETS mazemap RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CPACK_PACKAGE_NAME mazemap)
set(CPACK_PACKAGE_VENDOR "mazemap developers")
set(CPACK_PACKAGE_CONTACT "mazemap developers <mazemap@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draws the map of a maze while you walk through it")
set(CPACK_PACKAGE_DESCRIPTION
    "A small desktop program for drawing a maze map room by room. For each room
you tick the directions in which passages leave it, pick the tunnel you take
next and mark a fountain or an exit to the surface; the program extends the map
by one grid step. The map can be saved as the bitmap 1.bmp. The program's texts
are in Russian.")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

# The desktop entry and the icons are where freedesktop.org desktops look for them; other
# systems get the program alone.
if(UNIX AND NOT APPLE)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/mazemap.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 48 256)
    install(FILES ${PROJECT_SOURCE_DIR}/app/icons/mazemap-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME mazemap.png)
  endforeach()

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The xcb platform plugin comes with libqt6gui6; qt6-qpa-plugins has the others. The fonts
  # are found by name at run time, so nothing that links would pull them in: Tahoma for the
  # controls from fonts-wine, Liberation Sans standing in for Arial on the map.
  set(mazemap_runtime_depends "qt6-qpa-plugins, fonts-wine, fonts-liberation2")
  # The libraries the program links (Qt, the C++ runtime, Xlib) come from the binary
  # itself, through dpkg-shlibdeps, with the names and versions of the release that
  # builds the package. Without it CPack would leave them out quietly, so
  # DebChecks.cmake stops the package then.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${mazemap_runtime_depends}")
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/DebChecks.cmake)
else()
  set(CPACK_GENERATOR ZIP)
endif()

include(CPack)

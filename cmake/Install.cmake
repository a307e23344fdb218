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
  # AppStream metadata, through which software centres list the program.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/mazemap.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The licence goes with the docs as Debian's machine-readable copyright file, made from
  # LICENSE at configure time so that the two cannot differ.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE mazemap_license)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  if(NOT mazemap_license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
    message(FATAL_ERROR "LICENSE does not start with the MIT licence's title and one copyright line")
  endif()
  set(mazemap_copyright "${CMAKE_MATCH_1}")
  # In the copyright format a paragraph's lines are indented by one space, an empty line is " .".
  string(REPLACE "\n\n" "\n.\n" mazemap_license_text "${CMAKE_MATCH_2}")
  string(REPLACE "\n\n" "\n.\n" mazemap_license_text "${mazemap_license_text}")
  string(REPLACE "\n" "\n " mazemap_license_text " ${mazemap_license_text}")
  set(mazemap_docs ${PROJECT_BINARY_DIR}/packaging)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${mazemap_docs}/copyright @ONLY)
  install(FILES ${mazemap_docs}/copyright ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # The changelog and the manual pages are installed compressed, as Debian keeps them; -n leaves
  # the name and time out, so that the same text gives the same package.
  find_program(MAZEMAP_GZIP gzip REQUIRED)
  set(mazemap_gzipped)
  foreach(pair "changelog:changelog" "mazemap.1:man1/mazemap.1" "mazemap.ru.1:ru/man1/mazemap.1")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 target)
    set(output ${mazemap_docs}/${target})
    add_custom_command(
      OUTPUT ${output}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/${source} ${output}
      COMMAND ${MAZEMAP_GZIP} -9nf ${output}
      DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${source}
      COMMENT "Compressing ${target}"
      VERBATIM)
    list(APPEND mazemap_gzipped ${output}.gz)
  endforeach()
  # Made with the program, so that a build of the program alone (as scripts/start does) can
  # still be installed and packaged.
  add_custom_target(mazemap_docs ALL DEPENDS ${mazemap_gzipped})
  add_dependencies(mazemap mazemap_docs)
  install(FILES ${mazemap_docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${mazemap_docs}/man1/mazemap.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${mazemap_docs}/ru/man1/mazemap.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)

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
  # Tidies the staged files as Debian's own tools would before the package is made.
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/DebPreBuild.cmake)
  set(CPACK_MAZEMAP_STRIP ${CMAKE_STRIP})
  set(CPACK_MAZEMAP_SOURCE_DIR ${PROJECT_SOURCE_DIR})
else()
  set(CPACK_GENERATOR ZIP)
endif()

include(CPack)

# Installing and packaging.
#
#   cmake --install BUILD --prefix P     # P/games/ghoul_romp, P/bin/romp-dat, P/share/...
#   cpack -G DEB (in a Release build)    # ghoul-romp_VERSION_ARCH.deb, installed under /usr
#
# The game goes to P/games (Debian's place for games), romp-dat to P/bin, the episode to
# P/share/games/ghoul-romp, and on systems with a freedesktop menu the .desktop file, the AppStream
# metainfo, hicolor icons drawn from our own art (romp-icon), the man pages and the documents.
# For the Debian package configure with -DCMAKE_INSTALL_PREFIX=/usr, so that the installed game
# knows /usr/share/games/ghoul-romp as its prefix's data folder too.

set(ROMP_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(ROMP_APP_ID org.ghoulromp.GhoulRomp)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)

install(TARGETS ghoul_romp RUNTIME DESTINATION ${ROMP_INSTALL_GAMESDIR})
install(TARGETS romp-dat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(ROMP_EPISODE_BUILT)
  install(FILES ${ROMP_EPISODE_DAT} DESTINATION ${ROMP_INSTALL_DATADIR})
endif()

if(UNIX AND NOT APPLE AND NOT CMAKE_CROSSCOMPILING)
  # Icons: every hicolor size romp-icon draws, from the art in content/.
  set(ROMP_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
  set(ROMP_ICON_SIZES 16 32 48 64 128 256)
  set(romp_icon_files ${ROMP_ICON_DIR}/ghoul-romp.ico)
  foreach(size ${ROMP_ICON_SIZES})
    list(APPEND romp_icon_files ${ROMP_ICON_DIR}/${size}x${size}/apps/ghoul-romp.png)
  endforeach()
  add_custom_command(
    OUTPUT ${romp_icon_files}
    COMMAND romp-icon ${CMAKE_SOURCE_DIR}/content ${ROMP_ICON_DIR}
    DEPENDS romp-icon ${CMAKE_SOURCE_DIR}/content/art/sprites/ghoul.spr
    COMMENT "Drawing the icons from content/art"
    VERBATIM)

  # Man pages and the changelog (a native Debian package's: changelog.gz), compressed as Debian wants them (no time stamp, so the
  # package is the same from one build to the next).
  find_program(ROMP_GZIP gzip REQUIRED)
  set(ROMP_DOC_BUILD_DIR ${CMAKE_BINARY_DIR}/packaging)
  set(romp_gzipped)
  foreach(page ghoul_romp.6 romp-dat.1 changelog)
    add_custom_command(
      OUTPUT ${ROMP_DOC_BUILD_DIR}/${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ROMP_DOC_BUILD_DIR}
      COMMAND ${ROMP_GZIP} -9nc ${ROMP_PACKAGING_DIR}/${page} > ${ROMP_DOC_BUILD_DIR}/${page}.gz
      DEPENDS ${ROMP_PACKAGING_DIR}/${page}
      COMMENT "Compressing ${page}")
    list(APPEND romp_gzipped ${ROMP_DOC_BUILD_DIR}/${page}.gz)
  endforeach()
  add_custom_target(romp_install_files ALL DEPENDS ${romp_icon_files} ${romp_gzipped})

  foreach(size ${ROMP_ICON_SIZES})
    install(FILES ${ROMP_ICON_DIR}/${size}x${size}/apps/ghoul-romp.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${ROMP_PACKAGING_DIR}/${ROMP_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${ROMP_PACKAGING_DIR}/${ROMP_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${ROMP_DOC_BUILD_DIR}/ghoul_romp.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${ROMP_DOC_BUILD_DIR}/romp-dat.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The documents: the Debian copyright file names both licences; GPL-2 and CC0 themselves are in
  # /usr/share/common-licenses on Debian, so the package does not carry them again.
  set(ROMP_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/ghoul-romp)
  install(FILES ${ROMP_PACKAGING_DIR}/copyright ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${ROMP_DOC_DIR})
  # Lintian's view of the package, with the reason for each warning that is kept.
  install(FILES ${ROMP_PACKAGING_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME ghoul-romp)
  install(FILES ${ROMP_DOC_BUILD_DIR}/changelog.gz DESTINATION ${ROMP_DOC_DIR} RENAME changelog.gz)
else()
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/content/LICENSE.txt DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE-content.txt)
endif()

# The Debian package.
set(CPACK_PACKAGE_NAME ghoul-romp)
set(CPACK_PACKAGE_VENDOR "The Ghoul Romp developers")
set(CPACK_PACKAGE_CONTACT "The Ghoul Romp developers <ghoul-romp@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "16-colour side-scrolling platform game with a free episode")
# The long description, wrapped for 80-column terminals (Debian's rule).
set(CPACK_PACKAGE_DESCRIPTION
    "Ghoul Romp plays a side-scrolling platform game of the DOS days: the
320x200, 16-colour picture scaled sharply into a window or the whole
screen, FM music from its own OPL2 synthesiser, digitised or PC-speaker
sound effects, the keyboard and game controllers, ten save slots and a
high-score table.
.
It comes with a free episode of its own, The Underworld of Baron Mortis:
ten levels in which every caged pet must be freed. The romp-dat tool looks
inside episode archives and builds new episodes from text sources.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)

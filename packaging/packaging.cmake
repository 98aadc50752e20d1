# What `cmake --install` puts where, and the Debian package made of it
# (scripts/package.sh). Installed, the programs are in bin/ and what they load
# from beside themselves in the build folder is in share/velmora/, where
# ProgramFolders (app/rules/programfolders.h) looks for it.
include(GNUInstallDirs)
set(VEL_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VEL_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/velmora)

install(TARGETS velmora velconf velctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Qr DESTINATION ${VEL_SHARE_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/samples/sample.xls ${CMAKE_SOURCE_DIR}/samples/sample.xlsx
        DESTINATION ${VEL_SHARE_DIR})

# The desktop menu's entry and its icon in every size the menus ask for.
install(FILES ${VEL_PACKAGING_DIR}/velmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VEL_PACKAGING_DIR}/icons/velmora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${VEL_PACKAGING_DIR}/icons/velmora-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME velmora.png)
endforeach()

# Manual pages are installed compressed, as man finds them on Debian.
set(VEL_MAN_PAGES "")
foreach(page velmora.1 velctl.1 velconf.1)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E copy ${VEL_PACKAGING_DIR}/man/${page} ${CMAKE_BINARY_DIR}/man/${page}
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/${page}
    DEPENDS ${VEL_PACKAGING_DIR}/man/${page})
  list(APPEND VEL_MAN_PAGES ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${VEL_MAN_PAGES})
install(FILES ${VEL_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The nightly backup, for each user who enables it (see README.md).
install(FILES ${VEL_PACKAGING_DIR}/systemd/velmora-backup.service ${VEL_PACKAGING_DIR}/systemd/velmora-backup.timer
        DESTINATION lib/systemd/user)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmora developers <developers@velmora.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "property management for the offices of residential estates")
# CPack puts the summary first and indents these lines for the control file.
set(CPACK_PACKAGE_DESCRIPTION "Areas and houses with their owners and residents, fee items and billing,
meter readings, the cashier's desk, notices and receipts, arrears, parking,
repairs and spare parts, statistics, operators, backups and imports, on an
embedded SQLite database or a PostgreSQL server. velmora is the client,
velconf sets up the database and velctl works on it from scripts.")
# The libraries the programs link are found by dpkg-shlibdeps. What Qt and the
# backups load or start at run time it cannot see, so it is named here:
# - libqt6sql6-sqlite: Qt's driver for the embedded database, a plugin;
# - fonts-wqy-zenhei: every window and report is in Chinese, and the base
#   system has no font with those characters;
# - libqt6sql6-psql (a plugin) and postgresql-client (pg_dump and pg_restore
#   for backups) only matter for a PostgreSQL server, hence only recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, postgresql-client")
include(CPack)

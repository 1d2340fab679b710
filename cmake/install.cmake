# Install layout and the Debian package:
#   <prefix>/bin/telemarketing-shell
#   <prefix>/lib/<multiarch>/libtelemarketing.so
#   <prefix>/share/telemarketing/db/...          schema, stored units, demo data, grants
#   <prefix>/share/telemarketing/scripts/db      the cluster script, which reads ../db
#
#   cmake --install build --prefix DIR
#   cd build && cpack -G DEB

# GNUInstallDirs picks Debian's multiarch library folder only for the /usr
# prefix; take it for any prefix, so a local install and the package agree.
include(GNUInstallDirs)
if(CMAKE_LIBRARY_ARCHITECTURE AND EXISTS /etc/debian_version AND CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set_property(CACHE CMAKE_INSTALL_LIBDIR PROPERTY VALUE "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
  include(GNUInstallDirs)
endif()

set(TM_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/telemarketing")

install(TARGETS telemarketing
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS telemarketing-shell
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The shell loads the library by name: from the installed bin folder the
# loader finds it through this relative run path, whatever the prefix.
file(RELATIVE_PATH tm_bin_to_lib "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
set_target_properties(telemarketing-shell PROPERTIES INSTALL_RPATH "$ORIGIN/${tm_bin_to_lib}")

# fixtures/ holds test data only
install(DIRECTORY ${CMAKE_SOURCE_DIR}/db/
  DESTINATION ${TM_INSTALL_DATADIR}/db
  PATTERN .gitkeep EXCLUDE
  PATTERN fixtures EXCLUDE)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/db
  DESTINATION ${TM_INSTALL_DATADIR}/scripts)

# Debian package.
set(TM_PACKAGE_CONTACT "Telemarketing maintainers <telemarketing@localhost>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telemarketing)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TM_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Telemarketing (call-centre sales) module of the ERP")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DESCRIPTION "The Qt 6 library the ERP's shell loads (operators' desk, attendance,
order rules, follow-up, payment links, taxpayer-registry check), a host
program that opens the desk, and the scripts of the PostgreSQL stand-in
database.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the binaries link come from dpkg-shlibdeps; named here are the SQL
# driver Qt loads at run time and psql, which scripts/db runs (the server it
# starts is only recommended).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-psql, postgresql-client")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Stripped binaries, their debug information in a separate dbgsym package.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# A source package (package_source) leaves out builds and the local clusters,
# whose folders hold generated passwords.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git" "/\\.data/" "/build[^/]*/" "~$" "\\.swp$")
include(CPack)

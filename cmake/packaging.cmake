# What an install puts beside the programs (each program's own rules are in
# its directory), and the packages that scripts/package makes from the same
# rules with cpack: a Debian package and a tar archive, in packages/ of the
# build directory.

install(FILES ${PROJECT_SOURCE_DIR}/doc/pithyday.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES
  ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/dist/copyright
  ${PROJECT_SOURCE_DIR}/dist/crontab.example
  ${PROJECT_SOURCE_DIR}/dist/pithyday@.service
  ${PROJECT_SOURCE_DIR}/dist/pithyday@.timer
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/board DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(PITHY_PACKAGE_MAINTAINER "PITHYDAY maintainers <maintainers@users.noreply.c-seed-abb096d9.example>"
  CACHE STRING "Maintainer field of the Debian package: Name <address>")

# The Debian architecture the programs are built for: a cross build's
# (arm64, armhf) is not the machine's, which is all that cpack would
# otherwise name, whatever the programs are.
set(PITHY_DEB_ARCH "")
find_program(PITHY_DPKG_ARCHITECTURE dpkg-architecture)
if(PITHY_DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND ${PITHY_DPKG_ARCHITECTURE} -t${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE PITHY_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(PITHY_DEB_ARCH STREQUAL "")
  if(CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "dpkg-architecture (dpkg-dev) cannot name the Debian architecture of "
      "${CMAKE_LIBRARY_ARCHITECTURE}: the packages would be labelled with the machine's")
  endif()
  execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE PITHY_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()

set(CPACK_PACKAGE_NAME pithyday)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PITHY_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "quote of the day for bulletin-board screens")
set(CPACK_PACKAGE_DESCRIPTION [=[
pithyday runs once a day in a board's directory, picks a quote from a plain
text quote file (the next in order, or a random one) and writes it, with an
optional date line and day information, into copies of the board's screen
files in plain ASCII, CP437 graphics or ANSI colour. pithyset is its
full-screen set-up utility.

Units for a daily systemd timer and a cron example are in
/usr/share/doc/pithyday.]=])
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The tar archives of the architectures differ in name as the Debian
# packages do.
if(PITHY_DEB_ARCH)
  set(CPACK_SYSTEM_NAME Linux-${PITHY_DEB_ARCH})
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${PITHY_DEB_ARCH})
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PITHY_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The maintainer script makes the system user of the daily job.
set(CPACK_DEBIAN_PACKAGE_DEPENDS adduser)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/dist/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Compressed manual pages and the package's changelog, added to the staged
# files before the Debian package is made from them.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_files.cmake)

include(CPack)

# Run by cpack on the staged install, before each package is made from it.
# The Debian package wants its manual pages gzip-compressed and a changelog of
# its own; gzip -9n leaves out the name and the time, so that the same files
# give the same bytes.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

function(gzip_best file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
endfunction()

# Every page, whoever's install rule put it there.
file(GLOB_RECURSE pages LIST_DIRECTORIES false ${staged}/share/man/*)
foreach(page IN LISTS pages)
  if(NOT page MATCHES "\\.gz$")
    gzip_best(${page})
  endif()
endforeach()

# The date honours SOURCE_DATE_EPOCH, for builds that must be repeatable.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog ${staged}/share/doc/${CPACK_PACKAGE_NAME}/changelog.Debian)
file(WRITE ${changelog}
  "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium\n"
  "\n"
  "  * Release ${CPACK_PACKAGE_VERSION}, packaged from the project's own install rules.\n"
  "\n"
  " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
gzip_best(${changelog})

# SPDX-License-Identifier: MIT
# Installing and packaging: the programs and tazbel-say, their manual pages
# (compressed, as Debian's policy asks), the sample, the licence in Debian's
# machine-readable form and the changelog; and the Debian package that cpack
# makes of them.
include(GNUInstallDirs)

include(${PROJECT_SOURCE_DIR}/cmake/source_date_epoch.cmake)

find_program(TAZBEL_GZIP gzip)
# The sample where programs may rely on it: a system may be installed
# without /usr/share/doc (Debian Policy 12.3).
set(TAZBEL_SAMPLE_DIR ${CMAKE_INSTALL_DATADIR}/tazbel)
set(TAZBEL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
include(packaging/installed_paths.cmake)

# The build's copies: the manual pages for the configured prefix (man -l
# build/man/tazbel.1), and tazbel-say beside the tazbel it runs, for the tests.
manual_pages(${CMAKE_INSTALL_PREFIX} ${PROJECT_BINARY_DIR}/man)
say_script([[$<TARGET_FILE:tazbel>]] ${PROJECT_BINARY_DIR}/CMakeFiles/tazbel-say)
file(GENERATE OUTPUT $<TARGET_FILE_DIR:tazbel>/tazbel-say
     INPUT ${PROJECT_BINARY_DIR}/CMakeFiles/tazbel-say USE_SOURCE_PERMISSIONS)

# The installed copies, made as they are installed, for the prefix then given.
set(installed ${PROJECT_BINARY_DIR}/installed)
install(CODE "
  set(TAZBEL_SOURCE_DIR [[${PROJECT_SOURCE_DIR}]])
  set(PROJECT_VERSION [[${PROJECT_VERSION}]])
  set(TAZBEL_GZIP [[${TAZBEL_GZIP}]])
  set(TAZBEL_SAMPLE_DIR [[${TAZBEL_SAMPLE_DIR}]])
  set(CMAKE_INSTALL_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
  set(CMAKE_INSTALL_DOCDIR [[${CMAKE_INSTALL_DOCDIR}]])
  include([[${PROJECT_SOURCE_DIR}/packaging/installed_paths.cmake]])
  installed_copies(\"\${CMAKE_INSTALL_PREFIX}\" [[${installed}]])")
if(TAZBEL_GZIP)
  set(compressed_suffix .gz)
endif()
foreach(page ${TAZBEL_MANUAL_PAGES})
  install(FILES ${installed}/${page}.1${compressed_suffix} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(TARGETS tazbel tazbel-chances RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${installed}/tazbel-say DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES examples/tazbel.dat DESTINATION ${TAZBEL_SAMPLE_DIR})
# A stripped install (cmake --install --strip, and the package) also drops
# the compilers' names that the C library's start files bring in .comment,
# as Debian's own packaging does.
include(${PROJECT_SOURCE_DIR}/packaging/strip_on_install.cmake)
strip_on_install(--remove-section=.comment ${CMAKE_INSTALL_BINDIR} tazbel tazbel-chances)

# /usr/share/doc/tazbel: the licence as a machine-readable copyright file
# and the changelog.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence_text)
string(REGEX REPLACE "\n+$" "" licence_text "${licence_text}")
string(REGEX REPLACE "^MIT License\n\n" "" licence_text "${licence_text}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${licence_text}")
set(TAZBEL_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^Copyright [^\n]*\n\n" "" licence_text "${licence_text}")
# Continuation lines start with a space; an empty line is a lone full stop.
string(REGEX REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REGEX REPLACE "\n" "\n " TAZBEL_LICENCE_TEXT " ${licence_text}")
configure_file(packaging/copyright.in doc/copyright @ONLY)

string(TIMESTAMP TAZBEL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
# The package's maintainer signs its changelog entry; a plain install has
# no maintainer (the package cannot be built without one).
set(TAZBEL_CHANGELOG_SIGNATURE "${TAZBEL_MAINTAINER}")
if(NOT TAZBEL_CHANGELOG_SIGNATURE)
  set(TAZBEL_CHANGELOG_SIGNATURE "The tazbel developers")
endif()
configure_file(packaging/changelog.in doc/changelog @ONLY)
file(STRINGS ${PROJECT_BINARY_DIR}/doc/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^tazbel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog.in has no entry for ${PROJECT_VERSION} at its head")
endif()
set(changelog ${PROJECT_BINARY_DIR}/doc/changelog)
if(TAZBEL_GZIP)
  compressed(${changelog})
  set(changelog ${changelog}.gz)
endif()
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package and the RPM.  Their maintainer and home page are the
# packager's to give: no made-up default.  Without a maintainer cpack
# refuses to build them; without a home page the field is left out.
set(TAZBEL_MAINTAINER "" CACHE STRING
    "The packages' maintainer, as Name <address>; required by cpack -G DEB and -G RPM")
set(TAZBEL_HOMEPAGE "" CACHE STRING "The packages' home page; left out when empty")
if(TAZBEL_MAINTAINER AND NOT TAZBEL_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "TAZBEL_MAINTAINER is \"${TAZBEL_MAINTAINER}\", not Name <address>")
endif()
if(NOT TAZBEL_MAINTAINER)
  message(STATUS "TAZBEL_MAINTAINER is not set: cpack -G DEB and -G RPM will refuse to build the packages")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tazbel)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(TAZBEL_PACKAGE_DESCRIPTION "tazbel prints one line picked at random from the file tazbel.dat in the
current directory: a saying for a login script, a signature or a prompt.
It reads the file once, in constant memory, as DOS text, and prints what
the MS-DOS program it began as printed for the same seed, save for three
mended faults.
 
tazbel-chances counts how likely each line of a file is to be printed, over
all of tazbel's seeds, and checks a data file as tazbel reads it.")
# Debian's paragraphs are parted by a lone full stop.
string(REPLACE "\n\n" "\n.\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${TAZBEL_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAZBEL_MAINTAINER}")
if(TAZBEL_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TAZBEL_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The programs go in stripped: the debugging symbols stay in the build.
set(CPACK_STRIP_FILES ON)
# The dependencies come from dpkg-shlibdeps (dpkg-dev) where it is installed.
find_program(TAZBEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TAZBEL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(${PROJECT_SOURCE_DIR}/packaging/rpm.cmake)
# Read by cpack as it runs: the maintainer check and SOURCE_DATE_EPOCH.
configure_file(packaging/cpack_options.cmake.in cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_options.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/package_architecture.cmake)
include(CPack)

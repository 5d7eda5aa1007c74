# SPDX-License-Identifier: MIT
# The RPM, for Fedora, openSUSE and the other RPM systems: cpack -G RPM
# (rpmbuild, Debian's rpm package).  Included by packaging/install.cmake,
# it holds what the Debian package holds.  The licence is the copyright
# file the manual pages name, marked %license, which rpm installs even
# where the documentation is left out (--excludedocs); the changelog is
# also the package's own %changelog.
set(CPACK_RPM_USER_FILELIST "%license ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/copyright")

set(CPACK_RPM_PACKAGE_SUMMARY "Print one line picked at random from a file of sayings")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${TAZBEL_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_PACKAGE_VENDOR "The tazbel developers")
if(TAZBEL_HOMEPAGE)
  set(CPACK_RPM_PACKAGE_URL "${TAZBEL_HOMEPAGE}")
endif()
set(CPACK_RPM_PACKAGE_GROUP Applications/Text)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
# Installed where it was built for: the manual pages name those paths.
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
# The system's folders belong to its filesystem package, not to this one.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1)
# No /usr/lib/.build-id links, which the Debian package has not either;
# the build time, host and file dates from SOURCE_DATE_EPOCH.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${TAZBEL_MAINTAINER}
%define _build_id_links none
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible")

# The %changelog, from the Debian changelog: an entry's header gives its
# version, its signature line the name and the day, and its items become
# the lines that start with "- ".
file(READ ${PROJECT_BINARY_DIR}/doc/changelog debian_changelog)
set(rpm_changelog "")
while(debian_changelog MATCHES "^tazbel \\(([^)\n]+)\\)[^\n]*\n+")
  set(version "${CMAKE_MATCH_1}")
  string(LENGTH "${CMAKE_MATCH_0}" header_length)
  string(SUBSTRING "${debian_changelog}" ${header_length} -1 debian_changelog)
  string(FIND "${debian_changelog}" "\n -- " items_end)
  if(items_end EQUAL -1)
    message(FATAL_ERROR "packaging/changelog.in: the entry for ${version} has no signature line")
  endif()
  string(SUBSTRING "${debian_changelog}" 0 ${items_end} items)
  string(SUBSTRING "${debian_changelog}" ${items_end} -1 debian_changelog)
  if(NOT debian_changelog MATCHES
     "^\n -- ([^\n]+)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) [^\n]*\n*")
    message(FATAL_ERROR "packaging/changelog.in: the signature of ${version} is not Name  RFC 2822 date")
  endif()
  string(APPEND rpm_changelog "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5}"
         " ${CMAKE_MATCH_1} - ${version}-1\n")
  string(LENGTH "${CMAKE_MATCH_0}" signature_length)
  string(SUBSTRING "${debian_changelog}" ${signature_length} -1 debian_changelog)
  string(REGEX REPLACE "^  \\* " "- " items "${items}")
  string(REPLACE "\n  * " "\n- " items "${items}")
  string(REPLACE "\n    " "\n  " items "${items}")
  string(STRIP "${items}" items)
  string(APPEND rpm_changelog "${items}\n\n")
endwhile()
string(STRIP "${rpm_changelog}" rpm_changelog)
file(WRITE ${PROJECT_BINARY_DIR}/doc/rpm_changelog "${rpm_changelog}\n")
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/doc/rpm_changelog)

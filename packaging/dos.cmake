# SPDX-License-Identifier: MIT
# The DOS package, laid out as FreeDOS's package managers (FDNPKG, FDINST)
# take it: cmake --build build --target dos_package makes build/tazbel.zip,
# named as they want it, since they read the package's name from the
# file's (APPINFO/<name>.LSM must be inside).
#   APPINFO/TAZBEL.LSM       the Linux Software Map entry: version, description
#   BIN/TAZBEL.COM           the program
#   DOC/TAZBEL/TAZBEL.TXT    the text for DOS users
#   DOC/TAZBEL/TAZBEL.DAT    the sample
#   DOC/TAZBEL/LICENSE.TXT   the licence
# Names in 8.3 and upper case, texts in CR LF; two builds of one source give
# the same bytes (packaging/zip_in_order.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/source_date_epoch.cmake)
string(TIMESTAMP TAZBEL_ENTERED_DATE "%Y-%m-%d" UTC)

set(package_tree ${PROJECT_BINARY_DIR}/dos_package)
configure_file(packaging/dos.lsm.in ${package_tree}/APPINFO/TAZBEL.LSM @ONLY NEWLINE_STYLE CRLF)
configure_file(packaging/dos.txt.in ${package_tree}/DOC/TAZBEL/TAZBEL.TXT @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE ${package_tree}/DOC/TAZBEL/LICENSE.TXT @ONLY NEWLINE_STYLE CRLF)

set(dos_zip ${PROJECT_BINARY_DIR}/tazbel.zip)
add_custom_command(OUTPUT ${dos_zip}
  COMMAND ${CMAKE_COMMAND} -E copy ${TAZBEL_COM} ${package_tree}/BIN/TAZBEL.COM
  # The sample is DOS text already.
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/examples/tazbel.dat
          ${package_tree}/DOC/TAZBEL/TAZBEL.DAT
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${package_tree} -DARCHIVE=${dos_zip}
          -DSOURCE_DATE_EPOCH=${TAZBEL_SOURCE_DATE_EPOCH}
          -P ${PROJECT_SOURCE_DIR}/packaging/zip_in_order.cmake
  DEPENDS tazbel_com ${TAZBEL_COM} ${PROJECT_SOURCE_DIR}/examples/tazbel.dat
          ${package_tree}/APPINFO/TAZBEL.LSM ${package_tree}/DOC/TAZBEL/TAZBEL.TXT
          ${package_tree}/DOC/TAZBEL/LICENSE.TXT ${PROJECT_SOURCE_DIR}/packaging/zip_in_order.cmake
  VERBATIM)
add_custom_target(dos_package DEPENDS ${dos_zip})

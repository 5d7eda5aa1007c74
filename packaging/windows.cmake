# SPDX-License-Identifier: MIT
# The Windows zip, included by cmake/windows.cmake: both programs,
# stripped, a text for Windows users, the licence and the sample, in a
# folder named after the version; texts with Windows line ends.  Two builds
# of one source give the same zip: no time stamp in the programs (see
# cmake/windows.cmake), the entries in a fixed order and dated
# SOURCE_DATE_EPOCH (packaging/zip_in_order.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/source_date_epoch.cmake)

configure_file(packaging/windows.txt.in tazbel.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

# The programs go in stripped (cpack: CPACK_STRIP_FILES), by strip -p,
# which keeps the time stamp the linker left 0: a plain strip, as CMake's
# stripped install of a target runs it, writes the time of the strip.
install(PROGRAMS $<TARGET_FILE:tazbel> $<TARGET_FILE:tazbel-chances> DESTINATION .)
include(${PROJECT_SOURCE_DIR}/packaging/strip_on_install.cmake)
strip_on_install(-p . tazbel.exe tazbel-chances.exe)
# The sample is DOS text already.
install(FILES ${PROJECT_BINARY_DIR}/tazbel.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
        ${PROJECT_SOURCE_DIR}/examples/tazbel.dat DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tazbel)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/zip_in_order.cmake)
# Read by cpack as it runs: SOURCE_DATE_EPOCH.
configure_file(packaging/cpack_options.cmake.in cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_options.cmake)
include(CPack)

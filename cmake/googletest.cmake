# SPDX-License-Identifier: MIT
# GoogleTest: the system's, or where there is none for the target (a cross
# build: Windows, 32-bit Linux), built here from its sources with the
# target's compiler (Debian's googletest package: /usr/src/googletest).  It
# is someone else's code: built without this project's warnings.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  if(NOT EXISTS ${TAZBEL_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "no GoogleTest for the target and no sources in ${TAZBEL_GOOGLETEST_SOURCE} (apt-get install googletest)")
  endif()
  get_directory_property(saved_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TAZBEL_GOOGLETEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${saved_options}")
  # GoogleTest 1.11 and later name their targets so themselves.
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()

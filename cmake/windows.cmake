# SPDX-License-Identifier: MIT
# The Windows build, included by the top-level CMakeLists.txt in place of the
# POSIX program, the DOS program and their tests: the core and the counting
# pass, tazbel.exe over the Win32 API, the unit tests and the process tests
# (run under wine when cross-built), and a zip.

# Every program runs alone: the C runtime start-up, libgcc, libstdc++ and
# the thread library linked in, no MinGW DLLs to ship or find.
add_link_options(-static)

add_subdirectory(src/core)
add_subdirectory(src/counting)
add_subdirectory(src/windows)
add_subdirectory(tools)

include(CTest)
if(BUILD_TESTING)
  add_subdirectory(tests)
endif()

# SPDX-License-Identifier: MIT
# The Windows build, included by the top-level CMakeLists.txt in place of the
# POSIX program, the DOS program and their tests: the core and the counting
# pass, tazbel.exe over the Win32 API, tazbel-chances.exe, the unit tests and
# the process tests (run under wine when cross-built), and the zip
# (packaging/windows.cmake).

# Every program runs alone: the C runtime start-up, libgcc, libstdc++ and
# the thread library linked in, no MinGW DLLs to ship or find.
add_link_options(-static)
# No time stamp in the programs' headers: two builds of one source give the
# same bytes.
check_linker_flag(CXX -Wl,--no-insert-timestamp TAZBEL_LINKS_WITHOUT_TIMESTAMP)
if(TAZBEL_LINKS_WITHOUT_TIMESTAMP)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

add_subdirectory(src/core)
add_subdirectory(src/counting)
add_subdirectory(src/windows)
add_subdirectory(tools)
include(${PROJECT_SOURCE_DIR}/packaging/windows.cmake)

include(CTest)
if(BUILD_TESTING)
  add_subdirectory(tests)
endif()

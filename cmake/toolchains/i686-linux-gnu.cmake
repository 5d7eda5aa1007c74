# SPDX-License-Identifier: MIT
# 32-bit x86 Linux, cross-built with Debian's cross compiler
# (apt-get install g++-i686-linux-gnu):
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake
# An x86-64 kernel runs 32-bit programs itself; what it may lack is their
# loader in /lib.  Then the programs are linked to find the cross
# compiler's loader and libraries, so that they and their tests run here
# with no emulator.  Builds for shipping come from a 32-bit system's own
# compiler.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triple i686-linux-gnu)

set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)

set(sysroot /usr/${triple})
set(CMAKE_FIND_ROOT_PATH ${sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# TAZBEL_SYSROOT_LOADER=ON forces it where the system has a loader too.
if(NOT DEFINED TAZBEL_SYSROOT_LOADER)
  if(EXISTS /lib/ld-linux.so.2)
    set(TAZBEL_SYSROOT_LOADER OFF)
  else()
    set(TAZBEL_SYSROOT_LOADER ON)
  endif()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAZBEL_SYSROOT_LOADER)
if(TAZBEL_SYSROOT_LOADER)
  set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,--dynamic-linker=${sysroot}/lib/ld-linux.so.2 -Wl,-rpath,${sysroot}/lib")
  set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,-rpath,${sysroot}/lib")
endif()

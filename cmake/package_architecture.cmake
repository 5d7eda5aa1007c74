# SPDX-License-Identifier: MIT
# CPackDeb asks the host's dpkg for the package's architecture, and
# dpkg-shlibdeps reads the host's package database: both wrong for a cross
# build.  There the architecture comes from the target processor, and the
# dependencies from what the program is linked with.
if(CMAKE_CROSSCOMPILING)
  set(debian_architectures
    x86_64=amd64 amd64=amd64 i386=i386 i486=i386 i586=i386 i686=i386
    aarch64=arm64 arm64=arm64 armv7l=armhf armv7=armhf arm=armhf
    riscv64=riscv64 ppc64le=ppc64el s390x=s390x mips64el=mips64el)
  foreach(pair ${debian_architectures})
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 processor)
    list(GET pair 1 architecture)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL processor)
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture})
    endif()
  endforeach()
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    message(WARNING "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}: set CPACK_DEBIAN_PACKAGE_ARCHITECTURE")
  endif()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  if(NOT TAZBEL_STATIC AND NOT DEFINED CPACK_DEBIAN_PACKAGE_DEPENDS)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
  endif()
endif()

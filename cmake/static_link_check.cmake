# SPDX-License-Identifier: MIT
# TAZBEL_CAN_LINK_STATICALLY: whether a static position-independent program
# links here, and is one.  A driver may accept -static-pie and link
# dynamically all the same (Debian's musl-gcc specs drop the flag; clang on
# macOS only warns that it is unused), so the check links a program that
# calls the C library and reads its headers: a static program asks for no
# loader (no INTERP program header) and no shared library (no NEEDED entry).
if(DEFINED TAZBEL_CAN_LINK_STATICALLY)
  return()
endif()
set(TAZBEL_CAN_LINK_STATICALLY OFF)
set(check_dir ${PROJECT_BINARY_DIR}/CMakeFiles/static_link_check)
file(WRITE ${check_dir}/static.cpp "#include <stdio.h>\nint main() { return puts(\"static\") < 0; }\n")
if(CMAKE_READELF)
  try_compile(linked ${check_dir}/build ${check_dir}/static.cpp
    COMPILE_DEFINITIONS -fPIE
    LINK_OPTIONS -static-pie
    COPY_FILE ${check_dir}/static
    OUTPUT_VARIABLE link_output)
  if(linked)
    execute_process(COMMAND ${CMAKE_READELF} --program-headers --dynamic ${check_dir}/static
      OUTPUT_VARIABLE headers RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND NOT headers MATCHES "INTERP|\\(NEEDED\\)")
      set(TAZBEL_CAN_LINK_STATICALLY ON)
    endif()
  endif()
endif()
set(TAZBEL_CAN_LINK_STATICALLY ${TAZBEL_CAN_LINK_STATICALLY} CACHE INTERNAL
    "A static position-independent program links and is static")
message(STATUS "A static position-independent program links and is static: ${TAZBEL_CAN_LINK_STATICALLY}")

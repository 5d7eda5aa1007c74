# SPDX-License-Identifier: MIT
# The programs the process tests run: this build's, or those of another
# build of the same sources given as TAZBEL_TEST_BUILD, e.g. one linked with
# another C library.  The tests stay built here, with GoogleTest.
#
# Sets process_test_definitions (for the test's compiler) and
# process_test_programs (the targets they need built first).
set(TAZBEL_TEST_BUILD "" CACHE PATH
    "Run the process tests on the programs of this other, built, build folder")
if(TAZBEL_TEST_BUILD)
  set(other ${TAZBEL_TEST_BUILD})
  foreach(file tazbel tazbel-say tests/error_text tests/libfixed_seed.so tests/libinject_faults.so)
    if(NOT EXISTS ${other}/${file})
      message(FATAL_ERROR "TAZBEL_TEST_BUILD: no ${other}/${file}: build tazbel, error_text, fixed_seed and inject_faults there first")
    endif()
  endforeach()
  set(process_test_definitions
    TAZBEL_BINARY="${other}/tazbel"
    TAZBEL_SAY="${other}/tazbel-say"
    TAZBEL_FIXED_SEED="${other}/tests/libfixed_seed.so"
    TAZBEL_INJECT_FAULTS="${other}/tests/libinject_faults.so"
    TAZBEL_ERROR_TEXT="${other}/tests/error_text")
  # A static program takes no preloaded library: its shared twin, which
  # the runs with a fixed seed or faults need.
  if(EXISTS ${other}/tests/tazbel_shared)
    list(APPEND process_test_definitions TAZBEL_PRELOADABLE_BINARY="${other}/tests/tazbel_shared")
  else()
    file(STRINGS ${other}/CMakeCache.txt static REGEX "^TAZBEL_STATIC:BOOL=ON$")
    if(static)
      message(FATAL_ERROR "TAZBEL_TEST_BUILD: ${other}/tazbel is static: build tazbel_shared there first")
    endif()
  endif()
  set(process_test_programs error_text)
  message(STATUS "The process tests run ${other}/tazbel")
else()
  set(process_test_definitions
    TAZBEL_BINARY="$<TARGET_FILE:tazbel>"
    TAZBEL_SAY="$<TARGET_FILE_DIR:tazbel>/tazbel-say"
    TAZBEL_FIXED_SEED="$<TARGET_FILE:fixed_seed>"
    TAZBEL_INJECT_FAULTS="$<TARGET_FILE:inject_faults>"
    TAZBEL_ERROR_TEXT="$<TARGET_FILE:error_text>")
  if(TAZBEL_STATIC)
    list(APPEND process_test_definitions
      TAZBEL_PRELOADABLE_BINARY="$<TARGET_FILE:${preloadable_program}>")
  endif()
  set(process_test_programs tazbel ${preloadable_program} fixed_seed inject_faults error_text)
endif()

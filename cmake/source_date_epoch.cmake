# SPDX-License-Identifier: MIT
# Dates inside the packages and the changelog come from SOURCE_DATE_EPOCH,
# so that two builds of one source give the same bytes: from the
# environment, or else the last commit's date when the source is a git
# checkout.  Sets TAZBEL_SOURCE_DATE_EPOCH (empty when neither is there)
# and the variable in the environment of the rest of the configuration.
include_guard(GLOBAL)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TAZBEL_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(TAZBEL_SOURCE_DATE_EPOCH "")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE TAZBEL_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(TAZBEL_SOURCE_DATE_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} "${TAZBEL_SOURCE_DATE_EPOCH}")
  else()
    message(STATUS "SOURCE_DATE_EPOCH is not set and this is no git checkout:"
                   " the packages carry today's date")
  endif()
endif()

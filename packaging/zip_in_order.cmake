# SPDX-License-Identifier: MIT
# zip_in_order(folder archive): a zip of every file and folder under folder,
# the same bytes from any build of one source.  Run by cpack after it has
# made the Windows zip (CPACK_POST_BUILD_SCRIPTS), which it writes again,
# and as a script for the DOS package:
#   cmake -DFOLDER=folder -DARCHIVE=file.zip [-DSOURCE_DATE_EPOCH=seconds] -P zip_in_order.cmake
#
# - Entries in the byte order of their names, each folder before what it
#   holds: cpack and libarchive add them in the order the file system
#   lists them, which differs from one file system to the next.
# - Every entry dated SOURCE_DATE_EPOCH (or now), in UTC, and no extra
#   fields: no owner, no second set of dates.
# - Programs (.exe, .com) rwxr-xr-x, other files rw-r--r--, whatever the
#   umask of the build.
# - Info-ZIP's zip writes each entry's sizes and checksum in its local
#   header, where DOS package managers (FDNPKG) read them; libarchive leaves
#   them to a descriptor after the data.
function(zip_in_order folder archive)
  find_program(TAZBEL_ZIP zip)
  if(NOT TAZBEL_ZIP)
    message(FATAL_ERROR "${archive} needs Info-ZIP's zip (apt-get install zip)")
  endif()
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
  list(SORT entries)
  # touch -t takes local time, and zip writes the local time of its files.
  set(ENV{TZ} UTC0)
  string(TIMESTAMP stamp "%Y%m%d%H%M.%S" UTC)
  foreach(entry IN LISTS entries)
    set(path ${folder}/${entry})
    if(IS_DIRECTORY ${path} OR entry MATCHES "\\.([eE][xX][eE]|[cC][oO][mM])$")
      file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
    execute_process(COMMAND touch -t ${stamp} ${path} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "touch ${path} failed: ${status}")
    endif()
  endforeach()
  file(REMOVE ${archive})
  # -X: no extra fields; -nw: names are names, not patterns; no -r: each
  # folder is an entry of its own, its files are named after it.
  execute_process(COMMAND ${TAZBEL_ZIP} -X -nw -9 -q ${archive} ${entries}
    WORKING_DIRECTORY ${folder} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "zip ${archive} failed: ${status}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(SOURCE_DATE_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} ${SOURCE_DATE_EPOCH})
  endif()
  zip_in_order(${FOLDER} ${ARCHIVE})
elseif(CPACK_PACKAGE_FILES)
  # cpack sets SOURCE_DATE_EPOCH from its options file.
  foreach(archive IN LISTS CPACK_PACKAGE_FILES)
    set(unpacked ${archive}.unpacked)
    file(REMOVE_RECURSE ${unpacked})
    file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${unpacked})
    zip_in_order(${unpacked} ${archive})
    file(REMOVE_RECURSE ${unpacked})
  endforeach()
endif()

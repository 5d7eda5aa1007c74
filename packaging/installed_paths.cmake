# SPDX-License-Identifier: MIT
# The files that name where tazbel is installed, made from their sources:
# the manual pages (the programs, the sample, the licence) and tazbel-say
# (the tazbel it runs).  packaging/install.cmake makes the build's copies,
# for the configured prefix; the install script makes them again for the
# prefix the install is given (cmake --install --prefix, cpack's /usr).
#
# Needs TAZBEL_SOURCE_DIR, PROJECT_VERSION, TAZBEL_GZIP (empty without
# gzip), TAZBEL_SAMPLE_DIR and GNUInstallDirs' CMAKE_INSTALL_BINDIR and
# CMAKE_INSTALL_DOCDIR, each relative to the prefix or absolute.

# The install script runs with no policy set: the project's, as configured.
cmake_policy(VERSION 3.20)

set(TAZBEL_MANUAL_PAGES tazbel tazbel-chances tazbel-say)

# installed_path(variable folder prefix): the folder in full.
function(installed_path variable folder prefix)
  if(NOT IS_ABSOLUTE "${folder}")
    get_filename_component(prefix "${prefix}" ABSOLUTE)
    string(REGEX REPLACE "/+$" "" prefix "${prefix}")
    set(folder "${prefix}/${folder}")
  endif()
  set(${variable} "${folder}" PARENT_SCOPE)
endfunction()

# compressed(file): file.gz beside file, with no name or date inside.
function(compressed file)
  execute_process(COMMAND ${TAZBEL_GZIP} -9n -c ${file} OUTPUT_FILE ${file}.gz
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed: ${status}")
  endif()
endfunction()

# manual_pages(prefix folder [COMPRESSED]): the pages in folder, also
# compressed (as Debian's policy asks) where COMPRESSED is given and gzip
# was found.
function(manual_pages prefix folder)
  foreach(place BINDIR SAMPLE_DIR DOCDIR)
    if(place STREQUAL "SAMPLE_DIR")
      set(path "${TAZBEL_SAMPLE_DIR}")
    else()
      set(path "${CMAKE_INSTALL_${place}}")
    endif()
    installed_path(path "${path}" "${prefix}")
    # A hyphen in roff is a hyphen, not the minus sign a path has.
    string(REPLACE "-" "\\-" TAZBEL_${place} "${path}")
  endforeach()
  foreach(page ${TAZBEL_MANUAL_PAGES})
    set(output ${folder}/${page}.1)
    configure_file(${TAZBEL_SOURCE_DIR}/man/${page}.1.in ${output} @ONLY)
    if("COMPRESSED" IN_LIST ARGN AND TAZBEL_GZIP)
      compressed(${output})
    endif()
  endforeach()
endfunction()

# say_script(program file): tazbel-say as file, running program.
function(say_script program file)
  # One shell word, in single quotes.
  string(REPLACE "'" "'\\''" TAZBEL_PROGRAM "${program}")
  configure_file(${TAZBEL_SOURCE_DIR}/tools/say/tazbel-say.in ${file} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
endfunction()

# installed_copies(prefix folder): run by the install script, for the prefix
# it installs to: the compressed pages and tazbel-say in folder, for the
# install to copy; and where the documentation is installed, its examples
# folder links to the sample, for those who look for it there.
function(installed_copies prefix folder)
  manual_pages("${prefix}" "${folder}" COMPRESSED)
  installed_path(bindir "${CMAKE_INSTALL_BINDIR}" "${prefix}")
  say_script("${bindir}/tazbel" "${folder}/tazbel-say")

  installed_path(sample_dir "${TAZBEL_SAMPLE_DIR}" "${prefix}")
  installed_path(examples "${CMAKE_INSTALL_DOCDIR}/examples" "${prefix}")
  file(RELATIVE_PATH target "${examples}" "${sample_dir}/tazbel.dat")
  set(link "$ENV{DESTDIR}${examples}/tazbel.dat")
  message(STATUS "Installing: ${link} -> ${target}")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${examples}")
  file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${examples}/tazbel.dat" PARENT_SCOPE)
endfunction()

# SPDX-License-Identifier: MIT
# strip_on_install(option folder programs...): in a stripped install
# (cmake --install --strip, and cpack with CPACK_STRIP_FILES), runs
# strip option on each program installed in folder under the prefix.
function(strip_on_install option folder)
  if(NOT CMAKE_STRIP)
    return()
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program ${ARGN})
        execute_process(COMMAND \"${CMAKE_STRIP}\" ${option}
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}/\${program}\"
          RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
          message(FATAL_ERROR \"strip \${program}: \${status}\")
        endif()
      endforeach()
    endif()")
endfunction()

# SPDX-License-Identifier: MIT
# The manual page as plain text with Windows line ends, for the zip:
#   cmake -DMANUAL=tazbel.1 -DOUTPUT=tazbel.txt -P manual_as_text.cmake
# groff's ASCII output with no escape sequences and no overstriking (-P-cbou),
# so that any Windows editor shows it as it is.
find_program(GROFF groff)
if(NOT GROFF)
  message(FATAL_ERROR "the manual as text needs groff (apt-get install groff-base)")
endif()
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${MANUAL}
  OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "formatting ${MANUAL} failed: ${status}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")

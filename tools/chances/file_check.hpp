// SPDX-License-Identifier: MIT
// tazbel-chances -f: a data file checked as tazbel reads it.  It prints
// the row of the file's count of candidates, then by the file's line
// numbers the lines that no seed prints and those the reading cuts or
// hides: lines read in pieces, lines a NUL cuts short, empty lines, and
// text after an end-of-file mark; and last a line that sums them up, or
// says that nothing is wrong.
//
// The file is read twice: which candidates no seed prints depends on how
// many there are.
#ifndef TAZBEL_TOOLS_FILE_CHECK_HPP
#define TAZBEL_TOOLS_FILE_CHECK_HPP

#include "core/platform.hpp"
#include "output.hpp"

namespace tazbel::chances {

// Checks the named file; the exit status: 0 when it could be read, else 1
// with the reason on the error stream.
int check_data_file(platform& system, const char* name, output& out);

} // namespace tazbel::chances

#endif

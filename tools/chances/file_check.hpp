// SPDX-License-Identifier: MIT
// tazbel-chances -f: a data file checked as tazbel reads it, in one pass
// (file_reading.hpp).  By the file's line numbers, consecutive lines of one
// finding as one range, it tells the lines that no seed prints and those
// the reading cuts or hides: lines read in pieces, lines a NUL cuts short,
// empty lines, and text after an end-of-file mark.
//
// Which candidates no seed prints depends on how many there are, known at
// the end; but every seed takes a candidate among any
// lines_within_which_every_seed_takes_one() in a row (printed_lines.hpp),
// so a candidate that far before the last one read is printed by no seed,
// however long the file.  The lines wait that long, no longer, and the
// memory stays within that bound whatever the size of the file.
#ifndef TAZBEL_TOOLS_FILE_CHECK_HPP
#define TAZBEL_TOOLS_FILE_CHECK_HPP

#include <stdint.h>

#include "output.hpp"
#include "printed_lines.hpp"

namespace tazbel::chances {

// The kinds of finding.
enum finding { unprinted_lines, lines_in_pieces, nul_lines, empty_lines, unread_passages, kinds };

// What the check found, counted by kind: lines, or stretches of unread text.
struct check_summary {
    uint64_t candidates = 0;
    uint64_t found[kinds] = {};
    // The line the reading stopped at, on a read error.
    uint64_t stopped_at = 0;

    bool anything() const;
};

// Reads the named data file ("-": standard input) once, through progress,
// and, with by_line, prints its findings line by line; leaves in printed
// the line each seed prints from it, sorted, and in summary what it found.
// The status: 0, or trouble when the file could not be opened or read
// (reported, with whatever was printed marked as incomplete).  Lines wait
// for the last `window` candidates (a test's narrower window shows where
// they stop waiting).
int check_data_file(progress_line& progress, tool_system& tool, const char* name, bool by_line,
    output& out, uint64_t (&printed)[seed_count], check_summary& summary,
    uint64_t window = lines_within_which_every_seed_takes_one());

// The count of candidates as tazbel reads them, before the row.
void print_count(output& out, const char* name, uint64_t candidates);
// The sum of the findings, or that nothing is wrong.
void print_summary(output& out, const char* name, const check_summary& summary);

} // namespace tazbel::chances

#endif

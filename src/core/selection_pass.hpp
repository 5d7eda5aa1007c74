// SPDX-License-Identifier: MIT
// The pass over the data file that chooses the line to print.  Two passes
// define it, and the build links one: the portable pass (portable_pass.cpp,
// linked as the program's pass by portable_choice.cpp) reads every line and
// offers it to the selection, as the DOS program did;
// the counting pass (src/counting/) works out from the seed which lines
// will be taken and only counts the lines between them.  Both choose the
// same line from the same file and seed.
#ifndef TAZBEL_SELECTION_PASS_HPP
#define TAZBEL_SELECTION_PASS_HPP

#include <stddef.h>
#include <stdint.h>

#include "platform.hpp"
#include "text_stream.hpp"

namespace tazbel {

// A line of up to 499 bytes and its NUL, the DOS program's line buffer;
// the line read delivers a longer line in pieces of 499 bytes.
constexpr size_t line_capacity = 500;
// So the line read ends a piece at an LF or when it holds this many bytes.
constexpr size_t piece_limit = line_capacity - 1;

// Reads the data file through buffer (a whole number of blocks) as DOS
// text, and leaves in chosen (line_capacity bytes) the last line that a
// generator seeded with seed has the selection take; chosen is left as it
// is when none is.  Returns end, or error when a read failed first.
read_result choose_line(
    platform& system, uint16_t seed, unsigned char* buffer, size_t size, char* chosen);

// The portable pass by its own name.  The core holds it in every build, so
// that the tests can hold the counting pass against it.
read_result choose_by_reading(
    platform& system, uint16_t seed, unsigned char* buffer, size_t size, char* chosen);

} // namespace tazbel

#endif

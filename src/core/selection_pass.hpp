// SPDX-License-Identifier: MIT
// The pass over the data file that chooses the candidate to print, which
// each program's main hands to run(): the portable pass (portable_pass.hpp)
// reads every candidate and offers it to the selection, as the DOS program
// did; the counting pass (src/counting/) works out from the seed which
// candidates will be taken and only counts the candidates between them.
// Both choose the same candidate from the same file and seed.
#ifndef TAZBEL_SELECTION_PASS_HPP
#define TAZBEL_SELECTION_PASS_HPP

#include <stddef.h>
#include <stdint.h>

#include "platform.hpp"
#include "text_stream.hpp"

namespace tazbel {

// The line buffer of the DOS program: a candidate of up to 499 bytes and
// its NUL.  The line read delivers a longer line in pieces of 499 bytes.
constexpr size_t line_capacity = 500;
// So the line read ends a candidate at an LF or when it holds this many
// bytes.
constexpr size_t longest_candidate = line_capacity - 1;

class selection_pass {
public:
    // Reads the data file through buffer (a whole number of blocks) as DOS
    // text, and leaves in chosen (line_capacity bytes) the last candidate
    // that a generator seeded with seed has the selection take; chosen is
    // left as it is when none is.  Returns end, or error when a read failed first.
    virtual read_result choose(platform& system, uint16_t seed, unsigned char* buffer, size_t size,
        char* chosen) const = 0;

protected:
    ~selection_pass() = default;
};

} // namespace tazbel

#endif

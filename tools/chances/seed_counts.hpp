// SPDX-License-Identifier: MIT
// What the printed lines of every seed add up to, for a file of n lines:
// the figures of one row of tazbel-chances.
#ifndef TAZBEL_TOOLS_SEED_COUNTS_HPP
#define TAZBEL_TOOLS_SEED_COUNTS_HPP

#include <stdint.h>

#include "printed_lines.hpp"

namespace tazbel::chances {

// A line and the number of seeds that print it.
struct line_seeds {
    uint64_t line;
    uint32_t seeds;
};

struct seed_counts {
    // Seeds that print one of lines 1 to n / 2, n / 2 rounded down, so that
    // the middle line of an odd count is in the second half.
    uint32_t first_half;
    uint32_t first_line; // seeds that print line 1
    uint32_t last_line; // seeds that print line n
    uint64_t unprinted; // lines that no seed prints
    // The line the most seeds print and the one the fewest print (0 when
    // some line is unprinted); the first such line where several are.
    line_seeds most;
    line_seeds least;
};

// The figures of a file of `lines` lines, from the line each seed prints;
// sorts printed by line.
seed_counts count_seeds(uint64_t lines, uint64_t (&printed)[seed_count]);

// The seeds that print each line, asked for line by line from line 1 on,
// from the printed lines sorted.
class seeds_by_line {
public:
    explicit seeds_by_line(const uint64_t (&sorted)[seed_count])
        : sorted(sorted)
    {
    }

    uint32_t seeds_of(uint64_t line);

private:
    const uint64_t (&sorted)[seed_count];
    uint32_t next = 0;
};

} // namespace tazbel::chances

#endif

// SPDX-License-Identifier: MIT
#include "seed_counts.hpp"

#include <algorithm>

namespace tazbel::chances {

// Sorting brings the seeds that print one line together, so count_seeds tallies everything in a
// single pass over runs of equal values. Gaps between runs are the unprinted lines. seeds_by_line
// walks such a sorted array with a cursor that moves only forward.
seed_counts count_seeds(uint64_t lines, uint64_t (&printed)[seed_count])
{
    std::sort(printed, printed + seed_count);
    seed_counts counts{};
    // One more than a run can hold, so the first run replaces it even when all seeds print one
    // line.
    counts.least.seeds = seed_count + 1;
    uint64_t first_unprinted = 0; // none found yet
    uint64_t expected = 1; // the line after the last one printed
    for (uint32_t i = 0; i < seed_count;) {
        uint64_t line = printed[i];
        uint32_t seeds = 0;
        for (; i < seed_count && printed[i] == line; ++i)
            ++seeds;
        if (line <= lines / 2)
            counts.first_half += seeds;
        if (line == 1)
            counts.first_line = seeds;
        if (line == lines)
            counts.last_line = seeds;
        if (seeds > counts.most.seeds)
            counts.most = {line, seeds};
        if (seeds < counts.least.seeds)
            counts.least = {line, seeds};
        if (line != expected && first_unprinted == 0)
            first_unprinted = expected;
        counts.unprinted += line - expected;
        expected = line + 1;
    }
    if (expected <= lines && first_unprinted == 0)
        first_unprinted = expected;
    counts.unprinted += lines + 1 - expected;
    if (first_unprinted != 0)
        counts.least = {first_unprinted, 0};
    return counts;
}

uint32_t seeds_by_line::seeds_of(uint64_t line)
{
    while (next < seed_count && sorted[next] < line)
        ++next;
    uint32_t seeds = 0;
    for (; next < seed_count && sorted[next] == line; ++next)
        ++seeds;
    return seeds;
}

} // namespace tazbel::chances

// SPDX-License-Identifier: MIT
// The search for the next zero draw, in lanes: each lane is the generator
// some lines ahead of the one before, so that the multiplications do not
// wait on each other.  Each kernel file compiles it for its own instruction
// set; it is static, so that no file's copy stands in for another's.
#ifndef TAZBEL_ZERO_DRAW_SEARCH_HPP
#define TAZBEL_ZERO_DRAW_SEARCH_HPP

#include <stdint.h>

#include "core/line_selection.hpp"

namespace tazbel {

constexpr int zero_draw_lanes = 32;

// The state bits a draw returns: a draw is 0 when all of them are clear.
constexpr uint32_t draw_bits = 0x7FFF0000;

// The generator stepped zero_draw_lanes times at once:
// state * multiplier + increment.
struct generator_leap {
    uint32_t multiplier = 1;
    uint32_t increment = 0;
};

constexpr generator_leap leap_of_lanes()
{
    generator_leap leap;
    for (int i = 0; i < zero_draw_lanes; ++i) {
        leap.multiplier *= generator::multiplier;
        leap.increment = leap.increment * generator::multiplier + generator::increment;
    }
    return leap;
}

// Steps the lanes until one of them draws 0; returns that lane and counts
// the lines passed in line.  A zero_draw_search of each kernel file.
static inline int step_lanes_to_zero_draw(uint32_t* lane, uint64_t& line)
{
    constexpr generator_leap leap = leap_of_lanes();
    for (;;) {
        // The smallest draw of all lanes, in a form that vectorises.
        uint32_t smallest = draw_bits;
        for (int i = 0; i < zero_draw_lanes; ++i)
            smallest = (lane[i] & draw_bits) < smallest ? lane[i] & draw_bits : smallest;
        if (smallest == 0) {
            int first = 0;
            while ((lane[first] & draw_bits) != 0)
                ++first;
            return first;
        }
        for (int i = 0; i < zero_draw_lanes; ++i)
            lane[i] = lane[i] * leap.multiplier + leap.increment;
        line += zero_draw_lanes;
    }
}

} // namespace tazbel

#endif

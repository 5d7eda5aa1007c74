// SPDX-License-Identifier: MIT
// The search for the next zero draw, in lanes: each lane is the generator
// one candidate ahead of the one before, and all leap zero_draw_lanes
// candidates at a time, so that the multiplications do not wait on each
// other.  Each kernel file compiles it for its own instruction
// set; it is static, so that no file's copy stands in for another's.
#ifndef TAZBEL_ZERO_DRAW_SEARCH_HPP
#define TAZBEL_ZERO_DRAW_SEARCH_HPP

#include <stdint.h>

#include "core/generator.hpp"

namespace tazbel {

constexpr int zero_draw_lanes = 32;

// The state bits a draw returns: a draw is 0 when all of them are clear.
constexpr uint32_t draw_bits = generator::draw_mask << generator::draw_shift;

// Steps the lanes until one of them draws 0; returns that lane and adds the
// candidates passed to judged.  A zero_draw_search of each kernel file.
static inline int step_lanes_to_zero_draw(uint32_t* lane, uint64_t& judged)
{
    constexpr generator_leap leap = generator::leap(zero_draw_lanes);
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
            lane[i] = leap.from(lane[i]);
        judged += zero_draw_lanes;
    }
}

} // namespace tazbel

#endif

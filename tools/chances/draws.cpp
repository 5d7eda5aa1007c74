// SPDX-License-Identifier: MIT
#include "draws.hpp"

#include "core/line_selection.hpp"

namespace tazbel::chances {

uint32_t taking_draws(uint64_t line_number)
{
    // A line is taken by the draws below some bound: find the first draw
    // that refuses it.
    uint32_t low = 0, high = draw_count;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (is_taken(static_cast<uint16_t>(middle), line_number))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

uint64_t last_line_taken_below_limit(uint16_t draw)
{
    // A draw that takes a line takes every line before it.
    uint64_t low = 1, high = selection_limit - 1;
    while (low < high) {
        uint64_t middle = low + (high - low + 1) / 2;
        if (is_taken(draw, middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

} // namespace tazbel::chances

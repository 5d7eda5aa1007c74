// SPDX-License-Identifier: MIT
#include "taken_candidates.hpp"

#include "core/line_selection.hpp"
#include "zero_draw_search.hpp"

namespace tazbel {

uint64_t taken_candidates::next()
{
    // Up to the limit every candidate is judged on its own draw.
    while (judged + 1 < selection_limit) {
        state = generator::step(state);
        ++judged;
        if (is_taken(generator::draw_of(state), judged))
            return judged;
    }
    // From the limit on only the draw 0 takes a candidate.
    return next_zero_draw();
}

uint64_t taken_candidates::next_zero_draw()
{
    uint32_t lane[zero_draw_lanes];
    uint32_t ahead = state;
    for (int i = 0; i < zero_draw_lanes; ++i)
        lane[i] = ahead = generator::step(ahead);
    int first = search(lane, judged);
    state = lane[first];
    judged += static_cast<uint64_t>(first) + 1;
    return judged;
}

} // namespace tazbel

// SPDX-License-Identifier: MIT
#include "taken_lines.hpp"

#include "core/line_selection.hpp"
#include "zero_draw_search.hpp"

namespace tazbel {

uint64_t taken_lines::next()
{
    // Up to the limit every piece is judged on its own draw.
    while (line + 1 < selection_limit) {
        state = generator::step(state);
        ++line;
        if (is_taken(generator::draw_of(state), line))
            return line;
    }
    // From the limit on only the draw 0 takes a piece.
    return next_zero_draw();
}

uint64_t taken_lines::next_zero_draw()
{
    uint32_t lane[zero_draw_lanes];
    uint32_t ahead = state;
    for (int i = 0; i < zero_draw_lanes; ++i)
        lane[i] = ahead = generator::step(ahead);
    int first = search(lane, line);
    state = lane[first];
    line += static_cast<uint64_t>(first) + 1;
    return line;
}

} // namespace tazbel

// SPDX-License-Identifier: MIT
// The numbers of the pieces the selection will take, worked out from the
// seed alone: the draws do not depend on the data, so the pass only has to
// count the pieces between two taken ones.
#ifndef TAZBEL_TAKEN_LINES_HPP
#define TAZBEL_TAKEN_LINES_HPP

#include <stdint.h>

#include "kernels.hpp"

namespace tazbel {

class taken_lines {
public:
    // The pieces a generator seeded with seed would have the selection
    // take; past the selection limit, search finds the zero draws.
    taken_lines(uint16_t seed, zero_draw_search search)
        : state(seed)
        , search(search)
    {
    }

    // The number of the next piece taken, counting from 1: each piece the
    // line read delivers is judged on one draw.
    uint64_t next();

private:
    uint64_t next_zero_draw();

    uint32_t state; // the generator's state after the draw for line
    zero_draw_search search;
    uint64_t line = 0; // the last piece judged
};

} // namespace tazbel

#endif

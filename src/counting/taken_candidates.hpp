// SPDX-License-Identifier: MIT
// The numbers of the candidates the selection will take, worked out from
// the seed alone: the draws do not depend on the data, so the pass only has
// to count the candidates between two taken ones.
#ifndef TAZBEL_TAKEN_CANDIDATES_HPP
#define TAZBEL_TAKEN_CANDIDATES_HPP

#include <stdint.h>

#include "kernels.hpp"

namespace tazbel {

class taken_candidates {
public:
    // The candidates a generator seeded with seed would have the selection
    // take; past the selection limit, search finds the zero draws.
    taken_candidates(uint16_t seed, zero_draw_search search)
        : state(seed)
        , search(search)
    {
    }

    // The number of the next candidate taken, counting from 1: each
    // candidate the line read delivers is judged on one draw.
    uint64_t next();

private:
    uint64_t next_zero_draw();

    uint32_t state; // the generator's state after the draw for judged
    zero_draw_search search;
    uint64_t judged = 0; // the number of the last candidate judged
};

} // namespace tazbel

#endif

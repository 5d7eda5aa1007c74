// The numbers of the lines the selection will take, worked out from the seed
// alone: the draws do not depend on the data, so the pass only has to count
// lines between two taken ones.
#ifndef TAZBEL_TAKEN_LINES_HPP
#define TAZBEL_TAKEN_LINES_HPP

#include <stdint.h>

namespace tazbel {

class taken_lines {
public:
    // The lines a generator seeded with seed would have the selection take.
    explicit taken_lines(uint16_t seed)
        : state(seed)
    {
    }

    // The number of the next line taken, counting from 1; lines are pieces
    // of the line read, one draw each.
    uint64_t next();

private:
    uint64_t next_zero_draw();

    uint32_t state; // the generator's state after the draw for line
    uint64_t line = 0; // the last line judged
};

} // namespace tazbel

#endif

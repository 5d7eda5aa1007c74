// The selection pass that counts lines instead of reading them: it knows
// ahead from the seed which lines will be taken, counts the lines between
// them many bytes at a time, and copies only the taken ones.  It chooses
// exactly the line that reading every line and offering it would.
#ifndef TAZBEL_COUNTING_PASS_HPP
#define TAZBEL_COUNTING_PASS_HPP

#include <stddef.h>
#include <stdint.h>

#include "platform.hpp"
#include "text_stream.hpp"

namespace tazbel {

// Reads the data file through buffer (whole blocks) as DOS text in lines of
// up to capacity - 1 bytes, and leaves in chosen the last line that a
// generator seeded with seed has the selection take (chosen is left as it
// is when none is).  Returns end, or error when a read failed first.
read_result choose_by_counting(platform& system, uint16_t seed, unsigned char* buffer, size_t size,
    char* chosen, size_t capacity);

} // namespace tazbel

#endif

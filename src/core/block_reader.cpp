// SPDX-License-Identifier: MIT
#include "block_reader.hpp"

namespace tazbel {

// Repeats read_data until the buffer is full, a read returns 0 or one fails; a full buffer leaves
// both flags false.
fill_result fill_blocks(platform& system, unsigned char* buffer, size_t size)
{
    fill_result fill = {0, false, false};
    while (fill.filled < size) {
        long count = system.read_data(buffer + fill.filled, size - fill.filled);
        if (count == 0) {
            fill.ended = true;
            break;
        }
        if (count < 0) {
            fill.failed = true;
            // With 1300 bytes filled, 276 go and 1024 stay.
            fill.filled -= fill.filled % block_size;
            break;
        }
        fill.filled += static_cast<size_t>(count);
    }
    return fill;
}

} // namespace tazbel

// SPDX-License-Identifier: MIT
// The order in which a summariser looks at the blocks of a batch, the same
// for every instruction set; each kernel file supplies the looks themselves
// and instantiates it under its own target.  It is static, so that no
// file's copy stands in for another's.
#ifndef TAZBEL_SUMMARISE_BLOCKS_HPP
#define TAZBEL_SUMMARISE_BLOCKS_HPP

#include "kernels.hpp"

namespace tazbel {

// Summarises a batch in the order described below with the looks of
// `looks`, which provides:
// - bool has_no_low_byte(block): the cheap look that finds a plain block;
// - template <bool look_for_returns>
//   bool summarise_among_short_lines(block, summary): a block's summary
//   when the block before had many LFs, looking for CRs and marks in the
//   same pass when look_for_returns; true when the next block is best
//   looked at so;
// - void summarise_in_long_lines(block, summary): the summary of a block
//   with a low byte inside long lines.
template <class looks>
[[gnu::always_inline]] static inline size_t summarise_blocks_with(
    const unsigned char* blocks, size_t count, block_summary* summaries)
{
    size_t summarised = 0;
    size_t b = 0;
    // Among short lines every block needs its summary.  A first block with
    // no low byte starts the batch inside a long line.
    if (count > 0 && looks::has_no_low_byte(blocks))
        b = 1;
    else
        for (bool among_short_lines = true, among_returns = false; b < count && among_short_lines;
             ++b) {
            block_summary& out = summaries[summarised];
            const unsigned char* block = blocks + b * block_size;
            if (among_returns)
                among_returns = looks::template summarise_among_short_lines<true>(block, out);
            else
                among_returns = looks::template summarise_among_short_lines<false>(block, out);
            out.block = static_cast<uint16_t>(b);
            among_short_lines = out.line_feed_count > 2;
            summarised += needs_summary(out);
        }
    // Inside long lines most blocks have no low byte, which the cheap look
    // tells at a fraction of the cost of a summary; the rest of the batch is
    // sorted by it at once, without a branch.
    uint64_t special = 0;
    for (size_t c = b; c < count; ++c)
        special |= uint64_t{!looks::has_no_low_byte(blocks + c * block_size)} << (c - b);
    for (; special != 0; special &= special - 1) {
        size_t c = b + static_cast<size_t>(__builtin_ctzll(special));
        block_summary& out = summaries[summarised];
        looks::summarise_in_long_lines(blocks + c * block_size, out);
        out.block = static_cast<uint16_t>(c);
        summarised += needs_summary(out);
    }
    return summarised;
}

} // namespace tazbel

#endif

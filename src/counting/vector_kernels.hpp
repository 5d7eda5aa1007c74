// SPDX-License-Identifier: MIT
// The block kernels of the vector instruction sets, written once over the
// registers that hold one chunk.  Each vector kernel file supplies those
// registers and their operations, as a type of its own, and instantiates
// these kernels on it under its own target, so that no file's copy stands
// in for another's.
//
// The operations, in a struct `vectors`:
// - chunk: a chunk in registers; lanes: one register of bytes or of flags;
// - chunk load(const unsigned char* chunk);
// - chunk equal(const chunk& bytes, unsigned char byte): 0xFF where equal;
// - uint64_t mask(const chunk& flags): bit i for byte i of the chunk;
// - lanes either(const chunk& flags): the registers or'ed together;
// - lanes nothing(), lanes join(lanes, lanes), bool any(lanes): zeros, or,
//   whether any bit is set;
// - lanes count(lanes counts, const chunk& flags): one more in each lane of
//   counts for each flag (a block leaves at most 32 in a lane);
//   unsigned total(lanes counts): the sum of the lanes;
// - lanes everything(): 0xFF in every lane;
//   lanes least_but_line_feeds(lanes least, const chunk& bytes,
//   const chunk& line_feeds): the least so far of the bytes that are not
//   LFs; bool has_low_byte(lanes least): whether a lane is below 0x1B;
// - bool has_no_low_byte(const unsigned char* block).
#ifndef TAZBEL_VECTOR_KERNELS_HPP
#define TAZBEL_VECTOR_KERNELS_HPP

#include "kernels.hpp"

namespace tazbel {

template <class vectors> struct vector_kernels {
    using chunk = typename vectors::chunk;
    using lanes = typename vectors::lanes;

    static uint64_t line_feed_mask(const unsigned char* block, size_t c)
    {
        return vectors::mask(vectors::equal(vectors::load(block + chunk_size * c), line_feed));
    }

    static void scan(const unsigned char* blocks, size_t count, block_masks* masks)
    {
        for (size_t b = 0; b < count; ++b, blocks += block_size) {
            block_masks& out = masks[b];
            lanes returned = vectors::nothing();
            lanes marked = vectors::nothing();
            unsigned line_feed_count = 0;
            for (size_t c = 0; c < chunks_per_block; ++c) {
                chunk bytes = vectors::load(blocks + chunk_size * c);
                out.line_feeds[c] = vectors::mask(vectors::equal(bytes, line_feed));
                line_feed_count += static_cast<unsigned>(__builtin_popcountll(out.line_feeds[c]));
                returned = vectors::join(
                    returned, vectors::either(vectors::equal(bytes, carriage_return)));
                marked = vectors::join(
                    marked, vectors::either(vectors::equal(bytes, end_of_file_mark)));
            }
            out.line_feed_count = line_feed_count;
            out.has_mark = vectors::any(marked);
            out.has_carriage_return = vectors::any(returned);
            // Most files have no CR at all: their blocks are read once.
            if (out.has_carriage_return)
                for (size_t c = 0; c < chunks_per_block; ++c)
                    out.carriage_returns[c] = vectors::mask(
                        vectors::equal(vectors::load(blocks + chunk_size * c), carriage_return));
        }
    }

    // The CRs and marks of a block, looked at again from the first-level
    // cache when a first look found a low byte besides LF.
    static void find_returns_and_marks(const unsigned char* block, block_summary& out)
    {
        lanes returned = vectors::nothing();
        lanes marked = vectors::nothing();
        for (size_t c = 0; c < chunks_per_block; ++c) {
            chunk bytes = vectors::load(block + chunk_size * c);
            chunk returns = vectors::equal(bytes, carriage_return);
            returned = vectors::join(returned, vectors::either(returns));
            marked
                = vectors::join(marked, vectors::either(vectors::equal(bytes, end_of_file_mark)));
            if (c + 1 == chunks_per_block)
                out.last_carriage_returns = vectors::mask(returns);
        }
        out.has_carriage_return = vectors::any(returned);
        out.has_mark = vectors::any(marked);
    }

    // The looks of the summariser (summarise_blocks.hpp).
    static bool has_no_low_byte(const unsigned char* block)
    {
        return vectors::has_no_low_byte(block);
    }

    // A block among short lines: counts in byte lanes and keeps only the
    // masks a summary needs, about half the work of the full masks.  Most
    // text has no low byte besides LF, which one minimum tells; after a
    // block with CRs (DOS text) or other such bytes, CRs and marks are
    // looked for in the same pass instead.  True when the next block is best
    // looked at so.
    template <bool look_for_returns>
    static bool summarise_among_short_lines(const unsigned char* block, block_summary& out)
    {
        lanes counts = vectors::nothing();
        lanes middle = vectors::nothing();
        lanes returned = vectors::nothing();
        lanes marked = vectors::nothing();
        lanes least = vectors::everything();
        for (size_t c = 0; c < chunks_per_block; ++c) {
            chunk bytes = vectors::load(block + chunk_size * c);
            chunk feeds = vectors::equal(bytes, line_feed);
            counts = vectors::count(counts, feeds);
            if (c == 0)
                out.first_line_feeds = vectors::mask(feeds);
            else if (c + 1 < chunks_per_block)
                middle = vectors::join(middle, vectors::either(feeds));
            else
                out.last_line_feeds = vectors::mask(feeds);
            if (look_for_returns) {
                chunk returns = vectors::equal(bytes, carriage_return);
                if (c + 1 == chunks_per_block)
                    out.last_carriage_returns = vectors::mask(returns);
                returned = vectors::join(returned, vectors::either(returns));
                marked = vectors::join(
                    marked, vectors::either(vectors::equal(bytes, end_of_file_mark)));
            } else
                least = vectors::least_but_line_feeds(least, bytes, feeds);
        }
        out.line_feed_count = vectors::total(counts);
        out.middle_has_line_feed = vectors::any(middle);
        // Short lines put LFs in the first and last chunks; otherwise the
        // chunks between are looked at again, from the first-level cache.
        out.first_line_feed_chunk = 0;
        out.last_line_feed_chunk = chunks_per_block - 1;
        if (out.line_feed_count > 0 && (out.first_line_feeds == 0 || out.last_line_feeds == 0)) {
            while (out.first_line_feeds == 0)
                out.first_line_feeds = line_feed_mask(block, ++out.first_line_feed_chunk);
            while (out.last_line_feeds == 0)
                out.last_line_feeds = line_feed_mask(block, --out.last_line_feed_chunk);
        }
        if (look_for_returns) {
            out.has_carriage_return = vectors::any(returned);
            out.has_mark = vectors::any(marked);
            return out.has_carriage_return || out.has_mark;
        }
        out.has_carriage_return = false;
        out.has_mark = false;
        out.last_carriage_returns = 0;
        if (!vectors::has_low_byte(least))
            return false;
        find_returns_and_marks(block, out);
        return true;
    }

    // A block with an LF or two inside long lines: every chunk's LF mask, so
    // the first and last are found without a search.
    static void summarise_in_long_lines(const unsigned char* block, block_summary& out)
    {
        uint64_t feeds[chunks_per_block] = {};
        unsigned chunks_with_line_feeds = 0;
        unsigned line_feed_count = 0;
        lanes least = vectors::everything();
        for (size_t c = 0; c < chunks_per_block; ++c) {
            chunk bytes = vectors::load(block + chunk_size * c);
            chunk is_line_feed = vectors::equal(bytes, line_feed);
            feeds[c] = vectors::mask(is_line_feed);
            line_feed_count += static_cast<unsigned>(__builtin_popcountll(feeds[c]));
            chunks_with_line_feeds |= unsigned{feeds[c] != 0} << c;
            least = vectors::least_but_line_feeds(least, bytes, is_line_feed);
        }
        size_t first = 0;
        size_t last = chunks_per_block - 1;
        if (chunks_with_line_feeds != 0) {
            first = static_cast<size_t>(__builtin_ctz(chunks_with_line_feeds));
            last = 31 - static_cast<size_t>(__builtin_clz(chunks_with_line_feeds));
        }
        out.line_feed_count = line_feed_count;
        out.first_line_feeds = feeds[first];
        out.last_line_feeds = feeds[last];
        out.first_line_feed_chunk = static_cast<uint8_t>(first);
        out.last_line_feed_chunk = static_cast<uint8_t>(last);
        out.middle_has_line_feed = (chunks_with_line_feeds & 0x7Eu) != 0;
        out.has_carriage_return = false;
        out.has_mark = false;
        out.last_carriage_returns = 0;
        if (vectors::has_low_byte(least))
            find_returns_and_marks(block, out);
    }
};

} // namespace tazbel

#endif

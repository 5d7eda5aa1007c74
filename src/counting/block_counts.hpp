// SPDX-License-Identifier: MIT
// The three ways the counting pass counts one block: from its summary,
// from its full masks, and byte by byte.  They must agree on every block
// (counting_pass.hpp says why they do); the pass takes the cheapest that
// can tell, and block_counts_test holds each against the reference model.
// The functions are static, so that counting_pass.cpp can inline them and
// a test that includes them has its own copy.
#ifndef TAZBEL_BLOCK_COUNTS_HPP
#define TAZBEL_BLOCK_COUNTS_HPP

#include <stddef.h>
#include <stdint.h>

#include "candidate_counter.hpp"
#include "core/block_reader.hpp"
#include "core/text_stream.hpp"
#include "kernels.hpp"

namespace tazbel {

static_assert(longest_candidate >= block_size - chunk_size,
    "an LF in chunks 1 to 6 must leave no gap that reaches the limit");

static unsigned count_bits(uint64_t bits)
{
    // Few bits are set where this is used; it needs no popcount instruction.
    unsigned count = 0;
    for (; bits != 0; bits &= bits - 1)
        ++count;
    return count;
}

// The set bits of masks at bit positions [from, to).
static unsigned count_bits_between(const uint64_t* masks, size_t from, size_t to)
{
    unsigned count = 0;
    for (size_t position = from; position < to;) {
        size_t chunk = position / chunk_size;
        size_t end = to < (chunk + 1) * chunk_size ? to : (chunk + 1) * chunk_size;
        uint64_t bits = masks[chunk] >> (position % chunk_size);
        if (end - position < chunk_size)
            bits &= (uint64_t{1} << (end - position)) - 1;
        count += count_bits(bits);
        position = end;
    }
    return count;
}

// The candidates a block without a mark ends, and the bytes it leaves in
// progress, from its summary alone; false when the summary cannot tell
// (see counting_pass.hpp).
static bool count_from_summary(
    const candidate_counter& counter, const block_summary& summary, uint64_t& ended, size_t& left)
{
    size_t stored = counter.in_progress();
    ended = 0;
    if (summary.line_feed_count == 0) {
        if (summary.has_carriage_return)
            return false;
        left = split_into_candidates(stored + block_size, ended);
        return true;
    }
    size_t first = chunk_size * summary.first_line_feed_chunk
        + static_cast<size_t>(__builtin_ctzll(summary.first_line_feeds));
    size_t last = chunk_size * summary.last_line_feed_chunk + chunk_size - 1
        - static_cast<size_t>(__builtin_clzll(summary.last_line_feeds));
    if (summary.has_carriage_return) {
        if (stored + first >= longest_candidate || last < block_size - chunk_size)
            return false;
    } else
        split_into_candidates(stored + first, ended);
    if (last - first > longest_candidate && !summary.middle_has_line_feed)
        return false;
    ended += summary.line_feed_count;
    left = block_size - 1 - last;
    if (summary.has_carriage_return)
        left
            -= count_bits(summary.last_carriage_returns >> (last - (block_size - chunk_size)) >> 1);
    left = split_into_candidates(left, ended);
    return true;
}

// The same from the block's full masks, LF by LF: any block without a mark.
static void count_from_masks(
    const candidate_counter& counter, const block_masks& masks, uint64_t& ended, size_t& left)
{
    auto length_between = [&masks](size_t from, size_t to) {
        if (!masks.has_carriage_return)
            return to - from;
        return to - from - count_bits_between(masks.carriage_returns, from, to);
    };
    ended = 0;
    size_t carried = counter.in_progress();
    size_t start = 0;
    for (size_t c = 0; c < chunks_per_block; ++c)
        for (uint64_t bits = masks.line_feeds[c]; bits != 0; bits &= bits - 1) {
            size_t end = chunk_size * c + static_cast<size_t>(__builtin_ctzll(bits));
            split_into_candidates(carried + length_between(start, end), ended);
            ++ended;
            carried = 0;
            start = end + 1;
        }
    left = split_into_candidates(carried + length_between(start, block_size), ended);
}

// The exact decoding, byte by byte, as the line read decodes the block.
// False when the block ends the data.
static bool decode(candidate_counter& counter, const unsigned char* bytes, size_t size)
{
    block_text text = decode_block(
        bytes, size, [&counter](unsigned char byte) { counter.add(static_cast<char>(byte)); });
    return text != block_text::end_of_data || counter.end_of_data();
}

} // namespace tazbel

#endif

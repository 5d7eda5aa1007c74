// SPDX-License-Identifier: MIT
// The SSE2 kernels: full masks 16 bytes at a time.  Every x86-64 processor
// has SSE2; CMakeLists.txt builds this file with -msse2 for 32-bit x86.
#include <emmintrin.h>

#include "kernels.hpp"
#include "zero_draw_search.hpp"

namespace tazbel {

namespace {

// Fills one entry of masks for each block. A chunk is read as four 16-byte parts, and bit i of its
// mask stands for byte i: byte 20 is byte 4 of part 1, so bit 16 + 4. The loads are unaligned, so
// blocks may start at any address.
void scan_blocks_sse2(const unsigned char* blocks, size_t count, block_masks* masks)
{
    const __m128i line_feeds = _mm_set1_epi8(line_feed);
    const __m128i carriage_returns = _mm_set1_epi8(carriage_return);
    const __m128i marks = _mm_set1_epi8(end_of_file_mark);
    // Cuts a flag of 0xFF down to 1, so that a sum of flags is a count.
    const __m128i ones = _mm_set1_epi8(1);
    for (size_t b = 0; b < count; ++b, blocks += block_size) {
        block_masks& out = masks[b];
        __m128i marked = _mm_setzero_si128();
        // Two 64-bit sums, one for each eight bytes of a part: three LFs in the low eight and two
        // in the high add 3 and 2.
        __m128i line_feed_sum = _mm_setzero_si128();
        uint64_t any_carriage_return = 0;
        for (size_t w = 0; w < chunks_per_block; ++w) {
            uint64_t line_feed_bits = 0;
            uint64_t carriage_return_bits = 0;
            for (unsigned part = 0; part < 4; ++part) {
                __m128i bytes = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(blocks + chunk_size * w + 16 * size_t{part}));
                __m128i is_line_feed = _mm_cmpeq_epi8(bytes, line_feeds);
                // Widened before the shift, since parts 2 and 3 move by 32 and 48 bits, too far
                // for an int.
                line_feed_bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(is_line_feed))}
                    << (16 * part);
                carriage_return_bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(
                                            _mm_cmpeq_epi8(bytes, carriage_returns)))}
                    << (16 * part);
                marked = _mm_or_si128(marked, _mm_cmpeq_epi8(bytes, marks));
                // Byte sums count the line feeds without a popcount instruction.
                line_feed_sum = _mm_add_epi64(line_feed_sum,
                    _mm_sad_epu8(_mm_and_si128(is_line_feed, ones), _mm_setzero_si128()));
            }
            out.line_feeds[w] = line_feed_bits;
            out.carriage_returns[w] = carriage_return_bits;
            any_carriage_return |= carriage_return_bits;
        }
        out.has_carriage_return = any_carriage_return != 0;
        // Adds the two halves. Each grows by at most 32 a chunk, so the low 16 bits of the upper
        // one hold its whole sum.
        out.line_feed_count = static_cast<unsigned>(
            _mm_cvtsi128_si32(line_feed_sum) + _mm_extract_epi16(line_feed_sum, 4));
        out.has_mark = _mm_movemask_epi8(marked) != 0;
    }
}

} // namespace

// There is no batch kernel here, hence the null.
const kernel_set sse2_kernels = {"sse2", scan_blocks_sse2, summarise_from_masks<scan_blocks_sse2>,
    nullptr, step_lanes_to_zero_draw};

} // namespace tazbel

// SPDX-License-Identifier: MIT
// The AVX2 kernels: 32 bytes at a time, and summaries made without the
// full masks.  CMakeLists.txt builds this file with -mavx2 -mpopcnt, and
// the program runs it only where the processor has both.
#include <immintrin.h>

#include "kernels.hpp"
#include "summarise_blocks.hpp"
#include "vector_kernels.hpp"
#include "zero_draw_search.hpp"

namespace tazbel {

namespace {

// Whether a byte is at most highest.
inline bool has_byte_at_most(__m256i bytes, __m256i highest)
{
    __m256i special = _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, highest), bytes);
    return !_mm256_testz_si256(special, special);
}

// Four minimums side by side, so that the loads need not wait on each other.
inline bool no_low_byte_in(const unsigned char* block, __m256i highest_low_byte)
{
    const auto* lanes = reinterpret_cast<const __m256i*>(block);
    __m256i least0 = _mm256_loadu_si256(lanes);
    __m256i least1 = _mm256_loadu_si256(lanes + 1);
    __m256i least2 = _mm256_loadu_si256(lanes + 2);
    __m256i least3 = _mm256_loadu_si256(lanes + 3);
    for (size_t i = 4; i < block_size / 32; i += 4) {
        least0 = _mm256_min_epu8(least0, _mm256_loadu_si256(lanes + i));
        least1 = _mm256_min_epu8(least1, _mm256_loadu_si256(lanes + i + 1));
        least2 = _mm256_min_epu8(least2, _mm256_loadu_si256(lanes + i + 2));
        least3 = _mm256_min_epu8(least3, _mm256_loadu_si256(lanes + i + 3));
    }
    return !has_byte_at_most(
        _mm256_min_epu8(_mm256_min_epu8(least0, least1), _mm256_min_epu8(least2, least3)),
        highest_low_byte);
}

// The registers of a chunk and their operations (vector_kernels.hpp).
struct avx2_vectors {
    struct chunk {
        __m256i low;
        __m256i high;
    };
    using lanes = __m256i;

    static chunk load(const unsigned char* bytes)
    {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32))};
    }
    static chunk equal(const chunk& bytes, unsigned char byte)
    {
        __m256i every = _mm256_set1_epi8(static_cast<char>(byte));
        return {_mm256_cmpeq_epi8(bytes.low, every), _mm256_cmpeq_epi8(bytes.high, every)};
    }
    static uint64_t mask(const chunk& flags)
    {
        return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(flags.low))}
        | uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(flags.high))} << 32;
    }
    static lanes either(const chunk& flags) { return _mm256_or_si256(flags.low, flags.high); }
    static lanes nothing() { return _mm256_setzero_si256(); }
    static lanes join(lanes one, lanes other) { return _mm256_or_si256(one, other); }
    static bool any(lanes flags) { return !_mm256_testz_si256(flags, flags); }
    // A flag is 0xFF, -1: subtracting it counts it.
    static lanes count(lanes counts, const chunk& flags)
    {
        return _mm256_sub_epi8(_mm256_sub_epi8(counts, flags.low), flags.high);
    }
    static unsigned total(lanes counts)
    {
        __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
        __m128i halves
            = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        return static_cast<unsigned>(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
    }
    static lanes everything() { return _mm256_set1_epi8(-1); }
    // LFs are raised to 0xFF first.
    static lanes least_but_line_feeds(lanes least, const chunk& bytes, const chunk& line_feeds)
    {
        least = _mm256_min_epu8(least, _mm256_max_epu8(bytes.low, line_feeds.low));
        return _mm256_min_epu8(least, _mm256_max_epu8(bytes.high, line_feeds.high));
    }
    static bool has_low_byte(lanes least)
    {
        return has_byte_at_most(least, _mm256_set1_epi8(lowest_ordinary_byte - 1));
    }
    static bool has_no_low_byte(const unsigned char* block)
    {
        return no_low_byte_in(block, _mm256_set1_epi8(lowest_ordinary_byte - 1));
    }
};

using avx2_kernels_of_chunks = vector_kernels<avx2_vectors>;

void scan_blocks_avx2(const unsigned char* blocks, size_t count, block_masks* masks)
{
    avx2_kernels_of_chunks::scan(blocks, count, masks);
}

size_t summarise_blocks_avx2(const unsigned char* blocks, size_t count, block_summary* summaries)
{
    return summarise_blocks_with<avx2_kernels_of_chunks>(blocks, count, summaries);
}

// Four ways per 32 bytes, where summarising the blocks one by one and
// counting them takes about twice as many.
bool summarise_batch_avx2(const unsigned char* blocks, size_t count, batch_summary& out)
{
    static_assert(batch_window == 128 && block_size % batch_window == 0,
        "a window is four 32-byte lanes, and blocks hold whole windows");
    const auto* lanes = reinterpret_cast<const __m256i*>(blocks);
    const __m256i line_feeds = _mm256_set1_epi8(line_feed);
    // Every byte less the lowest breaker, wrapping around: the breakers
    // become the least values, up to the mark less it, so one minimum finds
    // them; LF and CR become the greatest.
    const __m256i lowest_breakers = _mm256_set1_epi8(static_cast<char>(lowest_batch_breaker));
    const __m256i mark_less_breaker
        = _mm256_set1_epi8(static_cast<char>(end_of_file_mark - lowest_batch_breaker));
    const __m256i line_feed_less_breaker
        = _mm256_set1_epi8(static_cast<char>(line_feed - lowest_batch_breaker));
    __m256i sums = _mm256_setzero_si256();
    for (size_t b = 0; b < count; ++b, lanes += block_size / 32) {
        __m256i counts = _mm256_setzero_si256(); // at most 16 a lane: no overflow
        __m256i least = _mm256_set1_epi8(-1);
        for (size_t i = 0; i < block_size / 32; i += 4) {
            __m256i feeds[4];
            for (size_t j = 0; j < 4; ++j) {
                __m256i shifted
                    = _mm256_sub_epi8(_mm256_loadu_si256(lanes + i + j), lowest_breakers);
                feeds[j] = _mm256_cmpeq_epi8(shifted, line_feed_less_breaker);
                counts = _mm256_sub_epi8(counts, feeds[j]);
                least = _mm256_min_epu8(least, shifted);
            }
            // Inside a long line this is where the batch is given up.
            __m256i any = _mm256_or_si256(
                _mm256_or_si256(feeds[0], feeds[1]), _mm256_or_si256(feeds[2], feeds[3]));
            if (_mm256_testz_si256(any, any))
                return false;
        }
        if (has_byte_at_most(least, mark_less_breaker))
            return false;
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(counts, _mm256_setzero_si256()));
    }
    alignas(32) uint64_t parts[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts), sums);
    out.line_feed_count = parts[0] + parts[1] + parts[2] + parts[3];
    // Every window holds an LF: the first and last lie in the first and
    // last windows.
    lanes = reinterpret_cast<const __m256i*>(blocks);
    size_t first = 0;
    uint32_t feeds;
    while ((feeds = static_cast<uint32_t>(_mm256_movemask_epi8(
                _mm256_cmpeq_epi8(_mm256_loadu_si256(lanes + first), line_feeds))))
        == 0)
        ++first;
    out.first_line_feed = 32 * first + static_cast<size_t>(__builtin_ctz(feeds));
    size_t last = count * (block_size / 32) - 1;
    while ((feeds = static_cast<uint32_t>(_mm256_movemask_epi8(
                _mm256_cmpeq_epi8(_mm256_loadu_si256(lanes + last), line_feeds))))
        == 0)
        --last;
    out.last_line_feed = 32 * last + 31 - static_cast<size_t>(__builtin_clz(feeds));
    return true;
}

} // namespace

const kernel_set avx2_kernels = {
    "avx2", scan_blocks_avx2, summarise_blocks_avx2, summarise_batch_avx2, step_lanes_to_zero_draw};

} // namespace tazbel

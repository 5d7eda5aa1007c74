// The AVX2 kernels: 32 bytes at a time, and summaries made without the
// full masks.  CMakeLists.txt builds this file with -mavx2 -mpopcnt, and
// the program runs it only where the processor has both.
#include <immintrin.h>

#include "kernels.hpp"
#include "summarise_blocks.hpp"
#include "zero_draw_search.hpp"

namespace tazbel {

namespace {

inline bool has_low_byte(__m256i bytes, __m256i highest_low_byte)
{
    __m256i special = _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, highest_low_byte), bytes);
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
    return !has_low_byte(
        _mm256_min_epu8(_mm256_min_epu8(least0, least1), _mm256_min_epu8(least2, least3)),
        highest_low_byte);
}

// One chunk of a block, in two registers.
struct chunk_registers {
    __m256i low;
    __m256i high;
};

inline chunk_registers load_chunk(const unsigned char* chunk)
{
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk)),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk + 32))};
}

// The bytes of a chunk that equal a byte, as registers of 0xFF or 0.
inline chunk_registers equal(const chunk_registers& chunk, __m256i byte)
{
    return {_mm256_cmpeq_epi8(chunk.low, byte), _mm256_cmpeq_epi8(chunk.high, byte)};
}

inline uint64_t mask(const chunk_registers& equal)
{
    return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(equal.low))}
    | uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(equal.high))} << 32;
}

// The mask of the line feeds of chunk w of a block.
inline uint64_t line_feed_mask(const unsigned char* block, size_t w)
{
    return mask(equal(load_chunk(block + chunk_size * w), _mm256_set1_epi8(line_feed)));
}

inline __m256i either(const chunk_registers& equal)
{
    return _mm256_or_si256(equal.low, equal.high);
}

void scan_blocks_avx2(const unsigned char* blocks, size_t count, block_masks* masks)
{
    const __m256i line_feeds = _mm256_set1_epi8(line_feed);
    const __m256i carriage_returns = _mm256_set1_epi8(carriage_return);
    const __m256i marks = _mm256_set1_epi8(end_of_file_mark);
    for (size_t b = 0; b < count; ++b, blocks += block_size) {
        block_masks& out = masks[b];
        __m256i returned = _mm256_setzero_si256();
        __m256i marked = _mm256_setzero_si256();
        unsigned line_feed_count = 0;
        for (size_t w = 0; w < chunks_per_block; ++w) {
            chunk_registers chunk = load_chunk(blocks + chunk_size * w);
            out.line_feeds[w] = mask(equal(chunk, line_feeds));
            line_feed_count += static_cast<unsigned>(__builtin_popcountll(out.line_feeds[w]));
            returned = _mm256_or_si256(returned, either(equal(chunk, carriage_returns)));
            marked = _mm256_or_si256(marked, either(equal(chunk, marks)));
        }
        out.line_feed_count = line_feed_count;
        out.has_mark = !_mm256_testz_si256(marked, marked);
        out.has_carriage_return = !_mm256_testz_si256(returned, returned);
        // Most files have no CR at all: their blocks are read once.
        if (out.has_carriage_return)
            for (size_t w = 0; w < chunks_per_block; ++w)
                out.carriage_returns[w]
                    = mask(equal(load_chunk(blocks + chunk_size * w), carriage_returns));
    }
}

// The CRs and marks of a block, looked at again from the first-level cache
// when a first look found a low byte besides LF.
inline void find_returns_and_marks(const unsigned char* block, block_summary& out)
{
    const __m256i carriage_returns = _mm256_set1_epi8(carriage_return);
    const __m256i marks = _mm256_set1_epi8(end_of_file_mark);
    __m256i returned = _mm256_setzero_si256();
    __m256i marked = _mm256_setzero_si256();
    for (size_t w = 0; w < chunks_per_block; ++w) {
        chunk_registers chunk = load_chunk(block + chunk_size * w);
        chunk_registers returns = equal(chunk, carriage_returns);
        returned = _mm256_or_si256(returned, either(returns));
        marked = _mm256_or_si256(marked, either(equal(chunk, marks)));
        if (w + 1 == chunks_per_block)
            out.last_carriage_returns = mask(returns);
    }
    out.has_carriage_return = !_mm256_testz_si256(returned, returned);
    out.has_mark = !_mm256_testz_si256(marked, marked);
}

// The least of the bytes that are not LFs: LFs are raised to 0xFF first.
inline __m256i least_but_line_feeds(
    __m256i least, const chunk_registers& chunk, const chunk_registers& is_line_feed)
{
    least = _mm256_min_epu8(least, _mm256_max_epu8(chunk.low, is_line_feed.low));
    return _mm256_min_epu8(least, _mm256_max_epu8(chunk.high, is_line_feed.high));
}

// A block among short lines: counts in byte lanes and keeps only the masks
// a summary needs, about half the work of the full masks.  Most text has no
// low byte besides LF, which one minimum tells; after a block
// with CRs (DOS text) or other such bytes, CRs and marks are looked for in
// the same pass instead.  True when the next block is best looked at so.
template <bool look_for_returns>
inline bool summarise_block_among_short_lines(const unsigned char* block, block_summary& out)
{
    const __m256i line_feeds = _mm256_set1_epi8(line_feed);
    const __m256i carriage_returns = _mm256_set1_epi8(carriage_return);
    const __m256i marks = _mm256_set1_epi8(end_of_file_mark);
    __m256i counts = _mm256_setzero_si256(); // at most 16 a lane: no overflow
    __m256i middle = _mm256_setzero_si256();
    __m256i returned = _mm256_setzero_si256();
    __m256i marked = _mm256_setzero_si256();
    __m256i least = _mm256_set1_epi8(-1);
    for (size_t w = 0; w < chunks_per_block; ++w) {
        chunk_registers chunk = load_chunk(block + chunk_size * w);
        chunk_registers feeds = equal(chunk, line_feeds);
        counts = _mm256_sub_epi8(_mm256_sub_epi8(counts, feeds.low), feeds.high);
        if (w == 0)
            out.first_line_feeds = mask(feeds);
        else if (w + 1 < chunks_per_block)
            middle = _mm256_or_si256(middle, either(feeds));
        else
            out.last_line_feeds = mask(feeds);
        if (look_for_returns) {
            chunk_registers returns = equal(chunk, carriage_returns);
            if (w + 1 == chunks_per_block)
                out.last_carriage_returns = mask(returns);
            returned = _mm256_or_si256(returned, either(returns));
            marked = _mm256_or_si256(marked, either(equal(chunk, marks)));
        } else
            least = least_but_line_feeds(least, chunk, feeds);
    }
    __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    out.line_feed_count
        = static_cast<unsigned>(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
    out.middle_has_line_feed = !_mm256_testz_si256(middle, middle);
    // Short lines put LFs in the first and last chunks; otherwise the chunks
    // between are looked at again, from the first-level cache.
    out.first_line_feed_chunk = 0;
    out.last_line_feed_chunk = chunks_per_block - 1;
    if (out.line_feed_count > 0 && (out.first_line_feeds == 0 || out.last_line_feeds == 0)) {
        while (out.first_line_feeds == 0)
            out.first_line_feeds = line_feed_mask(block, ++out.first_line_feed_chunk);
        while (out.last_line_feeds == 0)
            out.last_line_feeds = line_feed_mask(block, --out.last_line_feed_chunk);
    }
    if (look_for_returns) {
        out.has_carriage_return = !_mm256_testz_si256(returned, returned);
        out.has_mark = !_mm256_testz_si256(marked, marked);
        return out.has_carriage_return || out.has_mark;
    }
    out.has_carriage_return = false;
    out.has_mark = false;
    out.last_carriage_returns = 0;
    if (!has_low_byte(least, _mm256_set1_epi8(lowest_ordinary_byte - 1)))
        return false;
    find_returns_and_marks(block, out);
    return true;
}

// A block with an LF or two inside long lines: every chunk's LF mask, so the
// first and last are found without a search.
inline void summarise_block_in_long_lines(const unsigned char* block, block_summary& out)
{
    const __m256i line_feeds = _mm256_set1_epi8(line_feed);
    uint64_t feeds[chunks_per_block] = {};
    unsigned chunks_with_line_feeds = 0;
    unsigned line_feed_count = 0;
    __m256i least = _mm256_set1_epi8(-1);
    for (size_t w = 0; w < chunks_per_block; ++w) {
        chunk_registers chunk = load_chunk(block + chunk_size * w);
        chunk_registers is_line_feed = equal(chunk, line_feeds);
        feeds[w] = mask(is_line_feed);
        line_feed_count += static_cast<unsigned>(__builtin_popcountll(feeds[w]));
        chunks_with_line_feeds |= unsigned{feeds[w] != 0} << w;
        least = least_but_line_feeds(least, chunk, is_line_feed);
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
    if (has_low_byte(least, _mm256_set1_epi8(lowest_ordinary_byte - 1)))
        find_returns_and_marks(block, out);
}

// The looks of the summariser (summarise_blocks.hpp), 32 bytes at a time.
struct avx2_looks {
    static bool has_no_low_byte(const unsigned char* block)
    {
        return no_low_byte_in(block, _mm256_set1_epi8(lowest_ordinary_byte - 1));
    }
    template <bool look_for_returns>
    static bool summarise_among_short_lines(const unsigned char* block, block_summary& out)
    {
        return summarise_block_among_short_lines<look_for_returns>(block, out);
    }
    static void summarise_in_long_lines(const unsigned char* block, block_summary& out)
    {
        summarise_block_in_long_lines(block, out);
    }
};

size_t summarise_blocks_avx2(const unsigned char* blocks, size_t count, block_summary* summaries)
{
    return summarise_blocks_with<avx2_looks>(blocks, count, summaries);
}

// Four ways per 32 bytes, where summarising the blocks one by one and
// counting them takes about twice as many.
bool summarise_batch_avx2(const unsigned char* blocks, size_t count, batch_summary& out)
{
    static_assert(batch_window == 128 && block_size % batch_window == 0,
        "a window is four 32-byte lanes, and blocks hold whole windows");
    const auto* lanes = reinterpret_cast<const __m256i*>(blocks);
    const __m256i line_feeds = _mm256_set1_epi8(line_feed);
    // Every byte less CR, wrapping around: CR and the mark, and the bytes
    // between, become the least values, up to the mark less CR, so one
    // minimum finds them; an LF becomes LF less CR.
    const __m256i carriage_returns = _mm256_set1_epi8(carriage_return);
    const __m256i mark_less_return = _mm256_set1_epi8(end_of_file_mark - carriage_return);
    const __m256i line_feed_less_return = _mm256_set1_epi8(line_feed - carriage_return);
    __m256i sums = _mm256_setzero_si256();
    for (size_t b = 0; b < count; ++b, lanes += block_size / 32) {
        __m256i counts = _mm256_setzero_si256(); // at most 16 a lane: no overflow
        __m256i least = _mm256_set1_epi8(-1);
        for (size_t i = 0; i < block_size / 32; i += 4) {
            __m256i feeds[4];
            for (size_t j = 0; j < 4; ++j) {
                __m256i shifted
                    = _mm256_sub_epi8(_mm256_loadu_si256(lanes + i + j), carriage_returns);
                feeds[j] = _mm256_cmpeq_epi8(shifted, line_feed_less_return);
                counts = _mm256_sub_epi8(counts, feeds[j]);
                least = _mm256_min_epu8(least, shifted);
            }
            // Inside a long line this is where the batch is given up.
            __m256i any = _mm256_or_si256(
                _mm256_or_si256(feeds[0], feeds[1]), _mm256_or_si256(feeds[2], feeds[3]));
            if (_mm256_testz_si256(any, any))
                return false;
        }
        if (has_low_byte(least, mark_less_return))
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

// AVX2 multiplies eight 32-bit lanes in one instruction.
int find_zero_draw_avx2(uint32_t* lanes, uint64_t& line)
{
    return step_lanes_to_zero_draw(lanes, line);
}

} // namespace

const kernel_set avx2_kernels
    = {"avx2", scan_blocks_avx2, summarise_blocks_avx2, summarise_batch_avx2, find_zero_draw_avx2};

} // namespace tazbel

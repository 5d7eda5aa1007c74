#include "block_scan.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "processor_features.hpp"
#endif

namespace tazbel {

void scan_blocks_portably(const unsigned char* blocks, size_t count, block_masks* masks)
{
    for (size_t b = 0; b < count; ++b, blocks += block_size) {
        block_masks& out = masks[b];
        out.line_feed_count = 0;
        out.has_carriage_return = false;
        out.has_mark = false;
        for (size_t w = 0; w < words_per_block; ++w) {
            uint64_t line_feeds = 0;
            uint64_t carriage_returns = 0;
            for (unsigned i = 0; i < 64; ++i) {
                char byte = static_cast<char>(blocks[64 * w + i]);
                line_feeds |= uint64_t{byte == line_feed} << i;
                carriage_returns |= uint64_t{byte == carriage_return} << i;
                out.line_feed_count += byte == line_feed;
                out.has_mark |= byte == end_of_file_mark;
            }
            out.line_feeds[w] = line_feeds;
            out.carriage_returns[w] = carriage_returns;
            out.has_carriage_return |= carriage_returns != 0;
        }
    }
}

bool needs_summary(const block_masks& masks)
{
    return masks.line_feed_count > 0 || masks.has_carriage_return || masks.has_mark;
}

block_summary summary_of(const block_masks& masks)
{
    block_summary summary = {};
    summary.line_feed_count = masks.line_feed_count;
    size_t first = 0;
    size_t last = words_per_block - 1;
    if (masks.line_feed_count > 0) {
        while (masks.line_feeds[first] == 0)
            ++first;
        while (masks.line_feeds[last] == 0)
            --last;
    }
    summary.first_line_feeds = masks.line_feeds[first];
    summary.last_line_feeds = masks.line_feeds[last];
    summary.first_line_feed_word = static_cast<uint8_t>(first);
    summary.last_line_feed_word = static_cast<uint8_t>(last);
    for (size_t w = 1; w + 1 < words_per_block; ++w)
        summary.middle_has_line_feed |= masks.line_feeds[w] != 0;
    summary.has_carriage_return = masks.has_carriage_return;
    if (masks.has_carriage_return)
        summary.last_carriage_returns = masks.carriage_returns[words_per_block - 1];
    summary.has_mark = masks.has_mark;
    return summary;
}

// A summariser from the masks of a scanner, a batch at a time.
template <block_scanner scan>
size_t summarise_from_masks(const unsigned char* blocks, size_t count, block_summary* summaries)
{
    block_masks masks[16];
    size_t summarised = 0;
    for (size_t first = 0; first < count; first += 16) {
        size_t batch = count - first < 16 ? count - first : 16;
        scan(blocks + first * block_size, batch, masks);
        for (size_t b = 0; b < batch; ++b)
            if (needs_summary(masks[b])) {
                summaries[summarised] = summary_of(masks[b]);
                summaries[summarised++].block = static_cast<uint16_t>(first + b);
            }
    }
    return summarised;
}

size_t summarise_blocks_portably(
    const unsigned char* blocks, size_t count, block_summary* summaries)
{
    return summarise_from_masks<scan_blocks_portably>(blocks, count, summaries);
}

bool summarise_batch_portably(const unsigned char* blocks, size_t count, batch_summary& out)
{
    size_t size = count * block_size;
    bool window_has_line_feed = false;
    out.line_feed_count = 0;
    for (size_t i = 0; i < size; ++i) {
        char byte = static_cast<char>(blocks[i]);
        if (byte >= carriage_return && byte <= end_of_file_mark)
            return false;
        if (byte == line_feed) {
            if (out.line_feed_count++ == 0)
                out.first_line_feed = i;
            out.last_line_feed = i;
            window_has_line_feed = true;
        }
        if ((i + 1) % batch_window == 0) {
            if (!window_has_line_feed)
                return false;
            window_has_line_feed = false;
        }
    }
    return true;
}

#if defined(__x86_64__) || defined(__i386__)

// Every x86-64 processor has SSE2; a 32-bit build asks for it by name.
[[gnu::target("sse2")]] void scan_blocks_sse2(
    const unsigned char* blocks, size_t count, block_masks* masks)
{
    const __m128i line_feeds = _mm_set1_epi8(line_feed);
    const __m128i carriage_returns = _mm_set1_epi8(carriage_return);
    const __m128i marks = _mm_set1_epi8(end_of_file_mark);
    const __m128i ones = _mm_set1_epi8(1);
    for (size_t b = 0; b < count; ++b, blocks += block_size) {
        block_masks& out = masks[b];
        __m128i marked = _mm_setzero_si128();
        __m128i line_feed_sum = _mm_setzero_si128();
        uint64_t any_carriage_return = 0;
        for (size_t w = 0; w < words_per_block; ++w) {
            uint64_t line_feed_bits = 0;
            uint64_t carriage_return_bits = 0;
            for (unsigned part = 0; part < 4; ++part) {
                __m128i bytes = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(blocks + 64 * w + 16 * size_t{part}));
                __m128i is_line_feed = _mm_cmpeq_epi8(bytes, line_feeds);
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
        out.line_feed_count = static_cast<unsigned>(
            _mm_cvtsi128_si32(line_feed_sum) + _mm_extract_epi16(line_feed_sum, 4));
        out.has_mark = _mm_movemask_epi8(marked) != 0;
    }
}

namespace {

// LF, CR and the mark all lie below this byte, so a block whose bytes are
// all at or above it has none of them.
constexpr unsigned char gate_byte = 0x1B;
static_assert(line_feed < gate_byte && carriage_return < gate_byte && end_of_file_mark < gate_byte,
    "the gate must lie above every byte the scan looks for");

[[gnu::target("avx2")]] inline bool has_byte_below_gate(__m256i bytes, __m256i highest_special)
{
    __m256i special = _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, highest_special), bytes);
    return !_mm256_testz_si256(special, special);
}

// Four minimums side by side, so that the loads need not wait on each other.
[[gnu::target("avx2")]] inline bool no_byte_below_gate(
    const unsigned char* block, __m256i highest_special)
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
    return !has_byte_below_gate(
        _mm256_min_epu8(_mm256_min_epu8(least0, least1), _mm256_min_epu8(least2, least3)),
        highest_special);
}

// One 64-byte word of a block, in two registers.
struct word_registers {
    __m256i low;
    __m256i high;
};

[[gnu::target("avx2")]] inline word_registers load_word(const unsigned char* word)
{
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(word)),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(word + 32))};
}

// The bytes of a word that equal a byte, as registers of 0xFF or 0.
[[gnu::target("avx2")]] inline word_registers equal(const word_registers& word, __m256i byte)
{
    return {_mm256_cmpeq_epi8(word.low, byte), _mm256_cmpeq_epi8(word.high, byte)};
}

[[gnu::target("avx2")]] inline uint64_t mask(const word_registers& equal)
{
    return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(equal.low))}
    | uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(equal.high))} << 32;
}

// The mask of the line feeds of word w of a block.
[[gnu::target("avx2")]] inline uint64_t line_feed_mask(const unsigned char* block, size_t w)
{
    return mask(equal(load_word(block + 64 * w), _mm256_set1_epi8(line_feed)));
}

[[gnu::target("avx2")]] inline __m256i either(const word_registers& equal)
{
    return _mm256_or_si256(equal.low, equal.high);
}

} // namespace

[[gnu::target("avx2,popcnt")]] void scan_blocks_avx2(
    const unsigned char* blocks, size_t count, block_masks* masks)
{
    const __m256i line_feeds = _mm256_set1_epi8(line_feed);
    const __m256i carriage_returns = _mm256_set1_epi8(carriage_return);
    const __m256i marks = _mm256_set1_epi8(end_of_file_mark);
    for (size_t b = 0; b < count; ++b, blocks += block_size) {
        block_masks& out = masks[b];
        __m256i returned = _mm256_setzero_si256();
        __m256i marked = _mm256_setzero_si256();
        unsigned line_feed_count = 0;
        for (size_t w = 0; w < words_per_block; ++w) {
            word_registers word = load_word(blocks + 64 * w);
            out.line_feeds[w] = mask(equal(word, line_feeds));
            line_feed_count += static_cast<unsigned>(__builtin_popcountll(out.line_feeds[w]));
            returned = _mm256_or_si256(returned, either(equal(word, carriage_returns)));
            marked = _mm256_or_si256(marked, either(equal(word, marks)));
        }
        out.line_feed_count = line_feed_count;
        out.has_mark = !_mm256_testz_si256(marked, marked);
        out.has_carriage_return = !_mm256_testz_si256(returned, returned);
        // Most files have no CR at all: their blocks are read once.
        if (out.has_carriage_return)
            for (size_t w = 0; w < words_per_block; ++w)
                out.carriage_returns[w] = mask(equal(load_word(blocks + 64 * w), carriage_returns));
    }
}

namespace {

// The CRs and marks of a block, looked at again from the first-level cache
// when a first look found some byte besides LF below the gate.
[[gnu::target("avx2")]] inline void find_returns_and_marks(
    const unsigned char* block, block_summary& out)
{
    const __m256i carriage_returns = _mm256_set1_epi8(carriage_return);
    const __m256i marks = _mm256_set1_epi8(end_of_file_mark);
    __m256i returned = _mm256_setzero_si256();
    __m256i marked = _mm256_setzero_si256();
    for (size_t w = 0; w < words_per_block; ++w) {
        word_registers word = load_word(block + 64 * w);
        word_registers returns = equal(word, carriage_returns);
        returned = _mm256_or_si256(returned, either(returns));
        marked = _mm256_or_si256(marked, either(equal(word, marks)));
        if (w + 1 == words_per_block)
            out.last_carriage_returns = mask(returns);
    }
    out.has_carriage_return = !_mm256_testz_si256(returned, returned);
    out.has_mark = !_mm256_testz_si256(marked, marked);
}

// The least of the bytes that are not LFs: LFs are raised to 0xFF first.
[[gnu::target("avx2")]] inline __m256i least_but_line_feeds(
    __m256i least, const word_registers& word, const word_registers& is_line_feed)
{
    least = _mm256_min_epu8(least, _mm256_max_epu8(word.low, is_line_feed.low));
    return _mm256_min_epu8(least, _mm256_max_epu8(word.high, is_line_feed.high));
}

// A block among short lines: counts in byte lanes and keeps only the masks
// a summary needs, about half the work of the full masks.  Most text has no
// byte besides LF below the gate, which one minimum tells; after a block
// with CRs (DOS text) or other such bytes, CRs and marks are looked for in
// the same pass instead.  True when the next block is best looked at so.
template <bool look_for_returns>
[[gnu::target("avx2")]] inline bool summarise_dense_block(
    const unsigned char* block, block_summary& out)
{
    const __m256i line_feeds = _mm256_set1_epi8(line_feed);
    const __m256i carriage_returns = _mm256_set1_epi8(carriage_return);
    const __m256i marks = _mm256_set1_epi8(end_of_file_mark);
    __m256i counts = _mm256_setzero_si256(); // at most 16 a lane: no overflow
    __m256i middle = _mm256_setzero_si256();
    __m256i returned = _mm256_setzero_si256();
    __m256i marked = _mm256_setzero_si256();
    __m256i least = _mm256_set1_epi8(-1);
    for (size_t w = 0; w < words_per_block; ++w) {
        word_registers word = load_word(block + 64 * w);
        word_registers feeds = equal(word, line_feeds);
        counts = _mm256_sub_epi8(_mm256_sub_epi8(counts, feeds.low), feeds.high);
        if (w == 0)
            out.first_line_feeds = mask(feeds);
        else if (w + 1 < words_per_block)
            middle = _mm256_or_si256(middle, either(feeds));
        else
            out.last_line_feeds = mask(feeds);
        if (look_for_returns) {
            word_registers returns = equal(word, carriage_returns);
            if (w + 1 == words_per_block)
                out.last_carriage_returns = mask(returns);
            returned = _mm256_or_si256(returned, either(returns));
            marked = _mm256_or_si256(marked, either(equal(word, marks)));
        } else
            least = least_but_line_feeds(least, word, feeds);
    }
    __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    out.line_feed_count
        = static_cast<unsigned>(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
    out.middle_has_line_feed = !_mm256_testz_si256(middle, middle);
    // Short lines put LFs in the first and last words; otherwise the words
    // between are looked at again, from the first-level cache.
    out.first_line_feed_word = 0;
    out.last_line_feed_word = words_per_block - 1;
    if (out.line_feed_count > 0 && (out.first_line_feeds == 0 || out.last_line_feeds == 0)) {
        while (out.first_line_feeds == 0)
            out.first_line_feeds = line_feed_mask(block, ++out.first_line_feed_word);
        while (out.last_line_feeds == 0)
            out.last_line_feeds = line_feed_mask(block, --out.last_line_feed_word);
    }
    if (look_for_returns) {
        out.has_carriage_return = !_mm256_testz_si256(returned, returned);
        out.has_mark = !_mm256_testz_si256(marked, marked);
        return out.has_carriage_return || out.has_mark;
    }
    out.has_carriage_return = false;
    out.has_mark = false;
    out.last_carriage_returns = 0;
    if (!has_byte_below_gate(least, _mm256_set1_epi8(gate_byte - 1)))
        return false;
    find_returns_and_marks(block, out);
    return true;
}

// A block with an LF or two inside long lines: every word's LF mask, so the
// first and last are found without a search.
[[gnu::target("avx2,popcnt")]] inline void summarise_sparse_block(
    const unsigned char* block, block_summary& out)
{
    const __m256i line_feeds = _mm256_set1_epi8(line_feed);
    uint64_t feeds[words_per_block] = {};
    unsigned words_with_line_feeds = 0;
    unsigned line_feed_count = 0;
    __m256i least = _mm256_set1_epi8(-1);
    for (size_t w = 0; w < words_per_block; ++w) {
        word_registers word = load_word(block + 64 * w);
        word_registers is_line_feed = equal(word, line_feeds);
        feeds[w] = mask(is_line_feed);
        line_feed_count += static_cast<unsigned>(__builtin_popcountll(feeds[w]));
        words_with_line_feeds |= unsigned{feeds[w] != 0} << w;
        least = least_but_line_feeds(least, word, is_line_feed);
    }
    size_t first = 0;
    size_t last = words_per_block - 1;
    if (words_with_line_feeds != 0) {
        first = static_cast<size_t>(__builtin_ctz(words_with_line_feeds));
        last = 31 - static_cast<size_t>(__builtin_clz(words_with_line_feeds));
    }
    out.line_feed_count = line_feed_count;
    out.first_line_feeds = feeds[first];
    out.last_line_feeds = feeds[last];
    out.first_line_feed_word = static_cast<uint8_t>(first);
    out.last_line_feed_word = static_cast<uint8_t>(last);
    out.middle_has_line_feed = (words_with_line_feeds & 0x7Eu) != 0;
    out.has_carriage_return = false;
    out.has_mark = false;
    out.last_carriage_returns = 0;
    if (has_byte_below_gate(least, _mm256_set1_epi8(gate_byte - 1)))
        find_returns_and_marks(block, out);
}

inline bool needs_summary(const block_summary& summary)
{
    return summary.line_feed_count > 0 || summary.has_carriage_return || summary.has_mark;
}

static_assert(summarised_together <= 64, "the blocks of a batch must fit one bit mask");

} // namespace

[[gnu::target("avx2,popcnt")]] size_t summarise_blocks_avx2(
    const unsigned char* blocks, size_t count, block_summary* summaries)
{
    const __m256i highest_special = _mm256_set1_epi8(gate_byte - 1);
    size_t summarised = 0;
    size_t b = 0;
    // Among short lines every block needs its summary.  A first block with
    // no byte below the gate starts the batch inside a long line.
    if (count > 0 && no_byte_below_gate(blocks, highest_special))
        b = 1;
    else
        for (bool among_short_lines = true, among_returns = false; b < count && among_short_lines;
             ++b) {
            block_summary& out = summaries[summarised];
            among_returns = among_returns
                ? summarise_dense_block<true>(blocks + b * block_size, out)
                : summarise_dense_block<false>(blocks + b * block_size, out);
            out.block = static_cast<uint16_t>(b);
            among_short_lines = out.line_feed_count > 2;
            summarised += needs_summary(out);
        }
    // Inside long lines most blocks have no byte below the gate, which one
    // minimum over the block tells at a third of the cost of a summary; the
    // rest of the batch is sorted by it at once, without a branch.
    uint64_t special = 0;
    for (size_t c = b; c < count; ++c)
        special |= uint64_t{!no_byte_below_gate(blocks + c * block_size, highest_special)}
            << (c - b);
    for (; special != 0; special &= special - 1) {
        size_t c = b + static_cast<size_t>(__builtin_ctzll(special));
        block_summary& out = summaries[summarised];
        summarise_sparse_block(blocks + c * block_size, out);
        out.block = static_cast<uint16_t>(c);
        summarised += needs_summary(out);
    }
    return summarised;
}

// Four ways per 32 bytes, where summarising the blocks one by one and
// counting them takes about twice as many.
[[gnu::target("avx2")]] bool summarise_batch_avx2(
    const unsigned char* blocks, size_t count, batch_summary& out)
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
        if (has_byte_below_gate(least, mark_less_return))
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

size_t summarise_blocks_sse2(const unsigned char* blocks, size_t count, block_summary* summaries)
{
    return summarise_from_masks<scan_blocks_sse2>(blocks, count, summaries);
}

block_summariser fastest_block_summariser()
{
    if (runs_avx2())
        return summarise_blocks_avx2;
    if (runs_sse2())
        return summarise_blocks_sse2;
    return summarise_blocks_portably;
}

batch_summariser fastest_batch_summariser()
{
    return runs_avx2() ? summarise_batch_avx2 : nullptr;
}

block_scanner fastest_block_scanner()
{
    if (runs_avx2())
        return scan_blocks_avx2;
    if (runs_sse2())
        return scan_blocks_sse2;
    return scan_blocks_portably;
}

#else

block_scanner fastest_block_scanner()
{
    return scan_blocks_portably;
}

block_summariser fastest_block_summariser()
{
    return summarise_blocks_portably;
}

batch_summariser fastest_batch_summariser()
{
    return nullptr;
}

#endif

} // namespace tazbel

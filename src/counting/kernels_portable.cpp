// SPDX-License-Identifier: MIT
// The portable kernels: plain C++ for every processor, eight bytes at a
// time in a 64-bit word.  Each step works on every byte of a word apart: a
// sum that could carry into the next byte is taken over the low seven bits
// of each byte only, where it stops at bit 7 of its own byte, so a byte's
// bit 7 tells the answer for that byte.  A word is loaded in little-endian
// order on every processor, so that byte j of it stands in bits 8j to
// 8j + 7 and bit i of a chunk's mask stands for byte i of the chunk on a
// big-endian processor too.
#include "kernels.hpp"
#include "summarise_blocks.hpp"
#include "zero_draw_search.hpp"

namespace tazbel {

namespace {

constexpr uint64_t every_byte(unsigned byte)
{
    return 0x0101010101010101u * byte;
}
constexpr uint64_t high_bits = every_byte(0x80);
constexpr uint64_t low_bits = every_byte(0x7F);
constexpr size_t word_size = 8;
constexpr size_t words_per_chunk = chunk_size / word_size;
constexpr size_t words_per_block = block_size / word_size;
constexpr unsigned last_chunk = chunks_per_block - 1;

// Eight bytes of a block: all their bits, and the low seven of each byte.
struct word {
    uint64_t all;
    uint64_t low;
};

// Eight bytes as they stand in memory, for the steps that do not care
// which byte is which.
inline uint64_t load_bytes(const unsigned char* bytes)
{
    uint64_t all;
    __builtin_memcpy(&all, bytes, sizeof all);
    return all;
}

// Eight bytes, byte j in bits 8j to 8j + 7.
inline word load_word(const unsigned char* bytes)
{
    uint64_t all = load_bytes(bytes);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    all = __builtin_bswap64(all);
#endif
    return {all, all & low_bits};
}

// The bytes of a word that equal byte (below 0x80), as their bit 7: adding
// 0x7F to the low bits of a byte's difference from it reaches bit 7 unless
// the difference is 0, and a byte with bit 7 set differs anyway.
inline uint64_t bytes_equal(const word& w, unsigned char byte)
{
    return ~(((w.low ^ every_byte(byte)) + low_bits) | w.all) & high_bits;
}

// The bytes of a word that are at least `least` (1 to 0x80), as their bit 7.
inline uint64_t bytes_at_least(const word& w, unsigned char least)
{
    return ((w.low + every_byte(0x80u - least)) | w.all) & high_bits;
}

// The bit 7s of a word's bytes as eight bits, bit j for byte j: the
// multiplier moves bit 8j to bit 56 + j, and no two of its products meet.
inline uint64_t byte_bits(uint64_t bit_sevens)
{
    return ((bit_sevens >> 7) * 0x0102040810204080u) >> 56;
}

// The sum of the bytes of a word, when it is below 2^16.
inline unsigned sum_of_bytes(uint64_t bytes)
{
    constexpr uint64_t even_bytes = 0x00FF00FF00FF00FFu;
    uint64_t pairs = (bytes & even_bytes) + ((bytes >> 8) & even_bytes);
    return static_cast<unsigned>((pairs * 0x0001000100010001u) >> 48);
}

// The mask of the bytes equal to byte in a chunk.
inline uint64_t mask_of(const unsigned char* chunk, unsigned char byte)
{
    uint64_t mask = 0;
    for (size_t k = 0; k < words_per_chunk; ++k)
        mask |= byte_bits(bytes_equal(load_word(chunk + word_size * k), byte)) << (8 * k);
    return mask;
}

void scan_blocks_in_words(const unsigned char* blocks, size_t count, block_masks* masks)
{
    for (size_t b = 0; b < count; ++b, blocks += block_size) {
        block_masks& out = masks[b];
        uint64_t line_feed_counts = 0; // at most 64 a byte: no overflow
        uint64_t returned = 0;
        uint64_t marked = 0;
        for (size_t c = 0; c < chunks_per_block; ++c) {
            uint64_t line_feeds = 0;
            uint64_t carriage_returns = 0;
            for (size_t k = 0; k < words_per_chunk; ++k) {
                word w = load_word(blocks + chunk_size * c + word_size * k);
                uint64_t feeds = bytes_equal(w, line_feed);
                line_feed_counts += feeds >> 7;
                line_feeds |= byte_bits(feeds) << (8 * k);
                carriage_returns |= byte_bits(bytes_equal(w, carriage_return)) << (8 * k);
                marked |= bytes_equal(w, end_of_file_mark);
            }
            out.line_feeds[c] = line_feeds;
            out.carriage_returns[c] = carriage_returns;
            returned |= carriage_returns;
        }
        out.line_feed_count = sum_of_bytes(line_feed_counts);
        out.has_carriage_return = returned != 0;
        out.has_mark = marked != 0;
    }
}

// The looks of the summariser (summarise_blocks.hpp), a word at a time.
struct word_looks {
    // Subtracting 0x1B from every byte at once borrows into bit 7 of a byte
    // below 0x1B; a borrow from such a byte may set the bit of the byte
    // above it too, but only when a low byte is there, so the answer for
    // the whole block is exact.
    static bool has_no_low_byte(const unsigned char* block)
    {
        uint64_t below = 0;
        for (size_t i = 0; i < words_per_block; ++i) {
            uint64_t all = load_bytes(block + word_size * i);
            below |= (all - every_byte(lowest_ordinary_byte)) & ~all;
        }
        return (below & high_bits) == 0;
    }

    // Counts the LFs of a block in byte lanes, and makes the masks of its
    // first and last chunks as it goes: among short lines those are the
    // chunks with the first and last LF.  Otherwise they are made again for
    // the chunks that are, from the first-level cache.
    template <bool look_for_returns>
    static bool summarise_among_short_lines(const unsigned char* block, block_summary& out)
    {
        uint64_t line_feed_counts = 0; // at most 64 a byte: no overflow
        uint64_t first_line_feeds = 0;
        uint64_t last_line_feeds = 0;
        uint64_t last_carriage_returns = 0;
        unsigned chunks_with_line_feeds = 0;
        uint64_t returned = 0;
        uint64_t marked = 0;
        uint64_t other_low_bytes = 0; // low bytes but LFs, in bit 7
        for (unsigned c = 0; c < chunks_per_block; ++c) {
            uint64_t chunk_feeds = 0;
            for (size_t k = 0; k < words_per_chunk; ++k) {
                word w = load_word(block + chunk_size * c + word_size * k);
                uint64_t feeds = bytes_equal(w, line_feed);
                line_feed_counts += feeds >> 7;
                chunk_feeds |= feeds;
                if (c == 0)
                    first_line_feeds |= byte_bits(feeds) << (8 * k);
                else if (c == last_chunk)
                    last_line_feeds |= byte_bits(feeds) << (8 * k);
                if (look_for_returns) {
                    uint64_t returns = bytes_equal(w, carriage_return);
                    returned |= returns;
                    marked |= bytes_equal(w, end_of_file_mark);
                    if (c == last_chunk)
                        last_carriage_returns |= byte_bits(returns) << (8 * k);
                } else
                    other_low_bytes |= ~(bytes_at_least(w, lowest_ordinary_byte) | feeds);
            }
            chunks_with_line_feeds |= unsigned{chunk_feeds != 0} << c;
        }
        out.line_feed_count = sum_of_bytes(line_feed_counts);
        out.middle_has_line_feed = (chunks_with_line_feeds & 0x7Eu) != 0;
        out.first_line_feed_chunk = 0;
        out.last_line_feed_chunk = last_chunk;
        if (chunks_with_line_feeds != 0) {
            auto first = static_cast<unsigned>(__builtin_ctz(chunks_with_line_feeds));
            auto last = 31 - static_cast<unsigned>(__builtin_clz(chunks_with_line_feeds));
            if (first != 0)
                first_line_feeds = mask_of(block + chunk_size * first, line_feed);
            if (last != last_chunk)
                last_line_feeds = mask_of(block + chunk_size * last, line_feed);
            out.first_line_feed_chunk = static_cast<uint8_t>(first);
            out.last_line_feed_chunk = static_cast<uint8_t>(last);
        }
        out.first_line_feeds = first_line_feeds;
        out.last_line_feeds = last_line_feeds;
        if (!look_for_returns) {
            if ((other_low_bytes & high_bits) == 0) {
                out.has_carriage_return = false;
                out.has_mark = false;
                out.last_carriage_returns = 0;
                return false;
            }
            // Another look, from the first-level cache.
            for (size_t i = 0; i < words_per_block; ++i) {
                word w = load_word(block + word_size * i);
                returned |= bytes_equal(w, carriage_return);
                marked |= bytes_equal(w, end_of_file_mark);
            }
            last_carriage_returns = mask_of(block + chunk_size * last_chunk, carriage_return);
        }
        out.has_carriage_return = returned != 0;
        out.has_mark = marked != 0;
        out.last_carriage_returns = last_carriage_returns;
        return look_for_returns ? out.has_carriage_return || out.has_mark : true;
    }

    // Inside long lines a block with a low byte is summarised the same way;
    // few blocks there need it.
    static void summarise_in_long_lines(const unsigned char* block, block_summary& out)
    {
        summarise_among_short_lines<false>(block, out);
    }
};

size_t summarise_blocks_in_words(
    const unsigned char* blocks, size_t count, block_summary* summaries)
{
    return summarise_blocks_with<word_looks>(blocks, count, summaries);
}

// A batch of short lines.  Its breakers are the bytes at least the lowest
// breaker and not at least the lowest ordinary byte.
bool summarise_batch_in_words(const unsigned char* blocks, size_t count, batch_summary& out)
{
    static_assert(block_size % batch_window == 0, "blocks hold whole windows");
    constexpr size_t words_per_window = batch_window / word_size;
    uint64_t line_feed_count = 0;
    for (size_t b = 0; b < count; ++b) {
        uint64_t line_feed_counts = 0; // at most 64 a byte: no overflow
        uint64_t breakers = 0;
        for (size_t window = 0; window < block_size / batch_window; ++window) {
            uint64_t window_feeds = 0;
            for (size_t k = 0; k < words_per_window; ++k) {
                uint64_t all = load_bytes(blocks + b * block_size + window * batch_window + k * 8);
                word w = {all, all & low_bits};
                uint64_t feeds = bytes_equal(w, line_feed);
                line_feed_counts += feeds >> 7;
                window_feeds |= feeds;
                breakers |= bytes_at_least(w, lowest_batch_breaker)
                    ^ bytes_at_least(w, lowest_ordinary_byte);
            }
            // Inside a long line this is where the batch is given up.
            if (window_feeds == 0)
                return false;
        }
        if (breakers != 0)
            return false;
        line_feed_count += sum_of_bytes(line_feed_counts);
    }
    out.line_feed_count = line_feed_count;
    // Every window holds an LF: the first and last lie in the first and
    // last windows.
    size_t first = 0;
    uint64_t feeds;
    while ((feeds = bytes_equal(load_word(blocks + word_size * first), line_feed)) == 0)
        ++first;
    out.first_line_feed = word_size * first + static_cast<size_t>(__builtin_ctzll(feeds)) / 8;
    size_t last = count * words_per_block - 1;
    while ((feeds = bytes_equal(load_word(blocks + word_size * last), line_feed)) == 0)
        --last;
    out.last_line_feed = word_size * last + static_cast<size_t>(63 - __builtin_clzll(feeds)) / 8;
    return true;
}

} // namespace

block_summary summary_of(const block_masks& masks)
{
    block_summary summary = {};
    summary.line_feed_count = masks.line_feed_count;
    size_t first = 0;
    size_t last = chunks_per_block - 1;
    if (masks.line_feed_count > 0) {
        while (masks.line_feeds[first] == 0)
            ++first;
        while (masks.line_feeds[last] == 0)
            --last;
    }
    summary.first_line_feeds = masks.line_feeds[first];
    summary.last_line_feeds = masks.line_feeds[last];
    summary.first_line_feed_chunk = static_cast<uint8_t>(first);
    summary.last_line_feed_chunk = static_cast<uint8_t>(last);
    for (size_t w = 1; w + 1 < chunks_per_block; ++w)
        summary.middle_has_line_feed |= masks.line_feeds[w] != 0;
    summary.has_carriage_return = masks.has_carriage_return;
    if (masks.has_carriage_return)
        summary.last_carriage_returns = masks.carriage_returns[chunks_per_block - 1];
    summary.has_mark = masks.has_mark;
    return summary;
}

const kernel_set portable_kernels = {"portable", scan_blocks_in_words, summarise_blocks_in_words,
    summarise_batch_in_words, step_lanes_to_zero_draw};

} // namespace tazbel

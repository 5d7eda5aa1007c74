// The NEON kernels: 16 bytes at a time, and summaries made without the
// full masks.  Every 64-bit ARM processor has NEON; CMakeLists.txt builds
// this file for little-endian aarch64 only, where the lanes of a register
// stand in memory order.
#include <arm_neon.h>

#include "kernels.hpp"
#include "summarise_blocks.hpp"
#include "zero_draw_search.hpp"

#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the NEON kernels read masks in little-endian lane order"
#endif

namespace tazbel {

namespace {

constexpr size_t lanes_per_block = block_size / 16;

// One chunk of a block, in four registers.
struct chunk_registers {
    uint8x16_t part[4];
};

inline chunk_registers load_chunk(const unsigned char* chunk)
{
    return {{vld1q_u8(chunk), vld1q_u8(chunk + 16), vld1q_u8(chunk + 32), vld1q_u8(chunk + 48)}};
}

// The bytes of a chunk that equal a byte, as lanes of 0xFF or 0.
inline chunk_registers equal(const chunk_registers& chunk, uint8x16_t byte)
{
    return {{vceqq_u8(chunk.part[0], byte), vceqq_u8(chunk.part[1], byte),
        vceqq_u8(chunk.part[2], byte), vceqq_u8(chunk.part[3], byte)}};
}

// NEON has no instruction that gathers a bit of each lane: each lane keeps
// the bit of its place among eight, and three pairwise additions sum each
// eight lanes into a byte of the mask.
inline uint64_t mask(const chunk_registers& equal)
{
    const uint8x16_t place = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    uint8x16_t quarters = vpaddq_u8(vandq_u8(equal.part[0], place), vandq_u8(equal.part[1], place));
    uint8x16_t others = vpaddq_u8(vandq_u8(equal.part[2], place), vandq_u8(equal.part[3], place));
    uint8x16_t halves = vpaddq_u8(quarters, others);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(halves, halves)), 0);
}

inline uint8x16_t either(const chunk_registers& equal)
{
    return vorrq_u8(vorrq_u8(equal.part[0], equal.part[1]), vorrq_u8(equal.part[2], equal.part[3]));
}

inline bool any(uint8x16_t lanes)
{
    return vmaxvq_u32(vreinterpretq_u32_u8(lanes)) != 0;
}

// Subtracts the lanes that are 0xFF (-1) from the counts.
inline uint8x16_t count(uint8x16_t counts, const chunk_registers& equal)
{
    counts = vsubq_u8(vsubq_u8(counts, equal.part[0]), equal.part[1]);
    return vsubq_u8(vsubq_u8(counts, equal.part[2]), equal.part[3]);
}

inline uint64_t line_feed_mask(const unsigned char* block, size_t chunk)
{
    return mask(equal(load_chunk(block + chunk_size * chunk), vdupq_n_u8(line_feed)));
}

void scan_blocks_neon(const unsigned char* blocks, size_t count_of_blocks, block_masks* masks)
{
    const uint8x16_t line_feeds = vdupq_n_u8(line_feed);
    const uint8x16_t carriage_returns = vdupq_n_u8(carriage_return);
    const uint8x16_t marks = vdupq_n_u8(end_of_file_mark);
    for (size_t b = 0; b < count_of_blocks; ++b, blocks += block_size) {
        block_masks& out = masks[b];
        uint8x16_t counts = vdupq_n_u8(0); // at most 32 a lane: no overflow
        uint8x16_t returned = vdupq_n_u8(0);
        uint8x16_t marked = vdupq_n_u8(0);
        for (size_t w = 0; w < chunks_per_block; ++w) {
            chunk_registers chunk = load_chunk(blocks + chunk_size * w);
            chunk_registers feeds = equal(chunk, line_feeds);
            chunk_registers returns = equal(chunk, carriage_returns);
            out.line_feeds[w] = mask(feeds);
            out.carriage_returns[w] = mask(returns);
            counts = count(counts, feeds);
            returned = vorrq_u8(returned, either(returns));
            marked = vorrq_u8(marked, either(equal(chunk, marks)));
        }
        out.line_feed_count = vaddlvq_u8(counts);
        out.has_carriage_return = any(returned);
        out.has_mark = any(marked);
    }
}

// The CRs and marks of a block, looked at again from the first-level cache
// when a first look found a low byte besides LF.
inline void find_returns_and_marks(const unsigned char* block, block_summary& out)
{
    const uint8x16_t carriage_returns = vdupq_n_u8(carriage_return);
    const uint8x16_t marks = vdupq_n_u8(end_of_file_mark);
    uint8x16_t returned = vdupq_n_u8(0);
    uint8x16_t marked = vdupq_n_u8(0);
    for (size_t w = 0; w < chunks_per_block; ++w) {
        chunk_registers chunk = load_chunk(block + chunk_size * w);
        chunk_registers returns = equal(chunk, carriage_returns);
        returned = vorrq_u8(returned, either(returns));
        marked = vorrq_u8(marked, either(equal(chunk, marks)));
        if (w + 1 == chunks_per_block)
            out.last_carriage_returns = mask(returns);
    }
    out.has_carriage_return = any(returned);
    out.has_mark = any(marked);
}

// The least of the bytes that are not LFs: LFs are raised to 0xFF first.
inline uint8x16_t least_but_line_feeds(
    uint8x16_t least, const chunk_registers& chunk, const chunk_registers& is_line_feed)
{
    for (size_t i = 0; i < 4; ++i)
        least = vminq_u8(least, vmaxq_u8(chunk.part[i], is_line_feed.part[i]));
    return least;
}

// The looks of the summariser (summarise_blocks.hpp), 16 bytes at a time.
struct neon_looks {
    // Four minimums side by side, so that the loads need not wait on each
    // other.
    static bool has_no_low_byte(const unsigned char* block)
    {
        uint8x16_t least[4]
            = {vld1q_u8(block), vld1q_u8(block + 16), vld1q_u8(block + 32), vld1q_u8(block + 48)};
        for (size_t i = 4; i < lanes_per_block; i += 4)
            for (size_t j = 0; j < 4; ++j)
                least[j] = vminq_u8(least[j], vld1q_u8(block + 16 * (i + j)));
        uint8x16_t all = vminq_u8(vminq_u8(least[0], least[1]), vminq_u8(least[2], least[3]));
        return vminvq_u8(all) >= lowest_ordinary_byte;
    }

    // A block among short lines: counts in byte lanes and keeps only the
    // masks of its first and last chunks; most text has no low byte besides
    // LF, which one minimum tells.  After a block with CRs (DOS text) or
    // other such bytes, CRs and marks are looked for in the same pass.
    template <bool look_for_returns>
    static bool summarise_among_short_lines(const unsigned char* block, block_summary& out)
    {
        const uint8x16_t line_feeds = vdupq_n_u8(line_feed);
        const uint8x16_t carriage_returns = vdupq_n_u8(carriage_return);
        const uint8x16_t marks = vdupq_n_u8(end_of_file_mark);
        uint8x16_t counts = vdupq_n_u8(0); // at most 32 a lane: no overflow
        uint8x16_t middle = vdupq_n_u8(0);
        uint8x16_t returned = vdupq_n_u8(0);
        uint8x16_t marked = vdupq_n_u8(0);
        uint8x16_t least = vdupq_n_u8(0xFF);
        for (size_t w = 0; w < chunks_per_block; ++w) {
            chunk_registers chunk = load_chunk(block + chunk_size * w);
            chunk_registers feeds = equal(chunk, line_feeds);
            counts = count(counts, feeds);
            if (w == 0)
                out.first_line_feeds = mask(feeds);
            else if (w + 1 < chunks_per_block)
                middle = vorrq_u8(middle, either(feeds));
            else
                out.last_line_feeds = mask(feeds);
            if (look_for_returns) {
                chunk_registers returns = equal(chunk, carriage_returns);
                if (w + 1 == chunks_per_block)
                    out.last_carriage_returns = mask(returns);
                returned = vorrq_u8(returned, either(returns));
                marked = vorrq_u8(marked, either(equal(chunk, marks)));
            } else
                least = least_but_line_feeds(least, chunk, feeds);
        }
        out.line_feed_count = vaddlvq_u8(counts);
        out.middle_has_line_feed = any(middle);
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
            out.has_carriage_return = any(returned);
            out.has_mark = any(marked);
            return out.has_carriage_return || out.has_mark;
        }
        out.has_carriage_return = false;
        out.has_mark = false;
        out.last_carriage_returns = 0;
        if (vminvq_u8(least) >= lowest_ordinary_byte)
            return false;
        find_returns_and_marks(block, out);
        return true;
    }

    // Inside long lines a block with a low byte is summarised the same way;
    // few blocks there need it.
    static void summarise_in_long_lines(const unsigned char* block, block_summary& out)
    {
        summarise_among_short_lines<false>(block, out);
    }
};

size_t summarise_blocks_neon(const unsigned char* blocks, size_t count, block_summary* summaries)
{
    return summarise_blocks_with<neon_looks>(blocks, count, summaries);
}

// The LFs of 16 bytes as four bits a byte, byte i in bits 4i to 4i + 3:
// NEON narrows a register to half its width in one instruction.
inline uint64_t line_feed_nibbles(const unsigned char* bytes)
{
    uint8x16_t feeds = vceqq_u8(vld1q_u8(bytes), vdupq_n_u8(line_feed));
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(feeds), 4)), 0);
}

bool summarise_batch_neon(const unsigned char* blocks, size_t count_of_blocks, batch_summary& out)
{
    static_assert(block_size % batch_window == 0, "blocks hold whole windows");
    constexpr size_t lanes_per_window = batch_window / 16;
    const uint8x16_t line_feeds = vdupq_n_u8(line_feed);
    // Every byte less CR, wrapping around: CR and the mark, and the bytes
    // between, become the least values, up to the mark less CR, so one
    // minimum finds them.
    const uint8x16_t carriage_returns = vdupq_n_u8(carriage_return);
    uint64_t line_feed_count = 0;
    const unsigned char* bytes = blocks;
    for (size_t b = 0; b < count_of_blocks; ++b) {
        uint8x16_t counts = vdupq_n_u8(0); // at most 32 a lane: no overflow
        uint8x16_t least = vdupq_n_u8(0xFF);
        for (size_t window = 0; window < block_size / batch_window; ++window) {
            uint8x16_t window_feeds = vdupq_n_u8(0);
            for (size_t i = 0; i < lanes_per_window; ++i, bytes += 16) {
                uint8x16_t lane = vld1q_u8(bytes);
                uint8x16_t feeds = vceqq_u8(lane, line_feeds);
                counts = vsubq_u8(counts, feeds);
                window_feeds = vorrq_u8(window_feeds, feeds);
                least = vminq_u8(least, vsubq_u8(lane, carriage_returns));
            }
            // Inside a long line this is where the batch is given up.
            if (!any(window_feeds))
                return false;
        }
        if (vminvq_u8(least) <= end_of_file_mark - carriage_return)
            return false;
        line_feed_count += vaddlvq_u8(counts);
    }
    out.line_feed_count = line_feed_count;
    // Every window holds an LF: the first and last lie in the first and
    // last windows.
    size_t first = 0;
    uint64_t feeds;
    while ((feeds = line_feed_nibbles(blocks + 16 * first)) == 0)
        ++first;
    out.first_line_feed = 16 * first + static_cast<size_t>(__builtin_ctzll(feeds)) / 4;
    size_t last = count_of_blocks * lanes_per_block - 1;
    while ((feeds = line_feed_nibbles(blocks + 16 * last)) == 0)
        --last;
    out.last_line_feed = 16 * last + static_cast<size_t>(63 - __builtin_clzll(feeds)) / 4;
    return true;
}

// NEON multiplies four 32-bit lanes in one instruction.
int find_zero_draw_neon(uint32_t* lanes, uint64_t& line)
{
    return step_lanes_to_zero_draw(lanes, line);
}

} // namespace

const kernel_set neon_kernels
    = {"neon", scan_blocks_neon, summarise_blocks_neon, summarise_batch_neon, find_zero_draw_neon};

} // namespace tazbel

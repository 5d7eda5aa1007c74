// SPDX-License-Identifier: MIT
// The NEON kernels: 16 bytes at a time, and summaries made without the
// full masks.  Every 64-bit ARM processor has NEON; CMakeLists.txt builds
// this file for little-endian aarch64 only, where the lanes of a register
// stand in memory order.
#include <arm_neon.h>

#include "kernels.hpp"
#include "summarise_blocks.hpp"
#include "vector_kernels.hpp"
#include "zero_draw_search.hpp"

#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the NEON kernels read masks in little-endian lane order"
#endif

namespace tazbel {

namespace {

constexpr size_t lanes_per_block = block_size / 16;

// The registers of a chunk and their operations (vector_kernels.hpp).
struct neon_vectors {
    struct chunk {
        uint8x16_t part[4];
    };
    using lanes = uint8x16_t;

    static chunk load(const unsigned char* bytes)
    {
        return {
            {vld1q_u8(bytes), vld1q_u8(bytes + 16), vld1q_u8(bytes + 32), vld1q_u8(bytes + 48)}};
    }
    static chunk equal(const chunk& bytes, unsigned char byte)
    {
        uint8x16_t every = vdupq_n_u8(byte);
        return {{vceqq_u8(bytes.part[0], every), vceqq_u8(bytes.part[1], every),
            vceqq_u8(bytes.part[2], every), vceqq_u8(bytes.part[3], every)}};
    }
    // NEON has no instruction that gathers a bit of each lane: each lane
    // keeps the bit of its place among eight, and three pairwise additions
    // sum each eight lanes into a byte of the mask.
    static uint64_t mask(const chunk& flags)
    {
        const uint8x16_t place = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        uint8x16_t quarters
            = vpaddq_u8(vandq_u8(flags.part[0], place), vandq_u8(flags.part[1], place));
        uint8x16_t others
            = vpaddq_u8(vandq_u8(flags.part[2], place), vandq_u8(flags.part[3], place));
        uint8x16_t halves = vpaddq_u8(quarters, others);
        return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(halves, halves)), 0);
    }
    static lanes either(const chunk& flags)
    {
        return vorrq_u8(
            vorrq_u8(flags.part[0], flags.part[1]), vorrq_u8(flags.part[2], flags.part[3]));
    }
    static lanes nothing() { return vdupq_n_u8(0); }
    static lanes join(lanes one, lanes other) { return vorrq_u8(one, other); }
    static bool any(lanes flags) { return vmaxvq_u32(vreinterpretq_u32_u8(flags)) != 0; }
    // A flag is 0xFF, -1: subtracting it counts it.
    static lanes count(lanes counts, const chunk& flags)
    {
        counts = vsubq_u8(vsubq_u8(counts, flags.part[0]), flags.part[1]);
        return vsubq_u8(vsubq_u8(counts, flags.part[2]), flags.part[3]);
    }
    static unsigned total(lanes counts) { return vaddlvq_u8(counts); }
    static lanes everything() { return vdupq_n_u8(0xFF); }
    // LFs are raised to 0xFF first.
    static lanes least_but_line_feeds(lanes least, const chunk& bytes, const chunk& line_feeds)
    {
        for (size_t i = 0; i < 4; ++i)
            least = vminq_u8(least, vmaxq_u8(bytes.part[i], line_feeds.part[i]));
        return least;
    }
    static bool has_low_byte(lanes least) { return vminvq_u8(least) < lowest_ordinary_byte; }
    // Four minimums side by side, so that the loads need not wait on each
    // other.
    static bool has_no_low_byte(const unsigned char* block)
    {
        uint8x16_t least[4]
            = {vld1q_u8(block), vld1q_u8(block + 16), vld1q_u8(block + 32), vld1q_u8(block + 48)};
        for (size_t i = 4; i < lanes_per_block; i += 4)
            for (size_t j = 0; j < 4; ++j)
                least[j] = vminq_u8(least[j], vld1q_u8(block + 16 * (i + j)));
        return !has_low_byte(vminq_u8(vminq_u8(least[0], least[1]), vminq_u8(least[2], least[3])));
    }
};

using neon_kernels_of_chunks = vector_kernels<neon_vectors>;

void scan_blocks_neon(const unsigned char* blocks, size_t count, block_masks* masks)
{
    neon_kernels_of_chunks::scan(blocks, count, masks);
}

size_t summarise_blocks_neon(const unsigned char* blocks, size_t count, block_summary* summaries)
{
    return summarise_blocks_with<neon_kernels_of_chunks>(blocks, count, summaries);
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
    // Every byte less the lowest breaker, wrapping around: the breakers
    // become the least values, up to the mark less it, so one minimum finds
    // them.
    const uint8x16_t lowest_breakers = vdupq_n_u8(lowest_batch_breaker);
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
                least = vminq_u8(least, vsubq_u8(lane, lowest_breakers));
            }
            // Inside a long line this is where the batch is given up.
            if (!neon_vectors::any(window_feeds))
                return false;
        }
        if (vminvq_u8(least) <= end_of_file_mark - lowest_batch_breaker)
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

} // namespace

const kernel_set neon_kernels = {
    "neon", scan_blocks_neon, summarise_blocks_neon, summarise_batch_neon, step_lanes_to_zero_draw};

} // namespace tazbel

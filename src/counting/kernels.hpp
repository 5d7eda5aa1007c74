// SPDX-License-Identifier: MIT
// The block kernels: where the LFs, CRs and marks of whole blocks stand,
// found many bytes at a time, so that most blocks are counted, not read.
// Each instruction set has a file of its own (kernels_portable.cpp,
// kernels_sse2.cpp, kernels_avx2.cpp, kernels_neon.cpp) that defines one kernel set;
// kernel_choice.cpp picks the best set this processor runs, once.
#ifndef TAZBEL_KERNELS_HPP
#define TAZBEL_KERNELS_HPP

#include <stddef.h>
#include <stdint.h>

#include "core/block_reader.hpp"
#include "core/text_stream.hpp"

namespace tazbel {

// A chunk: 64 bytes of a block, starting at a multiple of 64.  A chunk's
// mask has bit i set for byte i of the chunk.
constexpr size_t chunk_size = 64;
constexpr size_t chunks_per_block = block_size / chunk_size;

// A low byte is one below 0x1B.  LF, CR and the mark are all low bytes, so
// a block with no low byte holds none of them: one minimum over the block
// tells.
constexpr unsigned char lowest_ordinary_byte = 0x1B;
static_assert(line_feed < lowest_ordinary_byte && carriage_return < lowest_ordinary_byte
        && end_of_file_mark < lowest_ordinary_byte,
    "LF, CR and the mark must all be low bytes");

// The full masks of one block.
struct block_masks {
    uint64_t line_feeds[chunks_per_block];
    uint64_t carriage_returns[chunks_per_block]; // only when has_carriage_return
    unsigned line_feed_count;
    bool has_carriage_return;
    bool has_mark; // an end-of-file mark anywhere in the block
};

// A block's summary: what most blocks need to be counted without their
// full masks.  A plain block (no LF, CR or mark) needs none: it only
// lengthens the candidate in progress.
struct block_summary {
    uint16_t block; // its place among the blocks summarised together
    unsigned line_feed_count;
    // The masks of the first and of the last chunk that hold an LF, and
    // their places; chunks 0 and 7 and their masks when there is none.
    uint64_t first_line_feeds;
    uint64_t last_line_feeds;
    uint8_t first_line_feed_chunk;
    uint8_t last_line_feed_chunk;
    uint64_t last_carriage_returns; // the CR mask of the block's last chunk
    bool middle_has_line_feed; // an LF in chunks 1 to 6 (bytes 64 to 447)
    bool has_carriage_return;
    bool has_mark;
};

// A batch: up to summarised_together consecutive blocks, summarised in one
// call.  Few enough that the summaries stay in the first-level cache, and
// no more than the bits of one mask.
constexpr size_t summarised_together = 32;
static_assert(summarised_together <= 64, "the blocks of a batch must fit one bit mask");

// A batch of short lines, counted as one: it holds no byte after CR up to
// the mark (0x0E to 0x1A), so no mark, and an LF in every window of 128
// bytes, so every line in it but the first is shorter than 256 bytes.  CRs
// may stand anywhere in it: DOS text is CR LF.
struct batch_summary {
    uint64_t line_feed_count;
    size_t first_line_feed; // the offsets of its first and last LF
    size_t last_line_feed;
};
constexpr size_t batch_window = 128;
// The least of the bytes that keep a batch from being one of short lines;
// the highest is the mark.  The bytes between CR and the mark are among
// them because one comparison after a subtraction finds the whole range.
constexpr unsigned char lowest_batch_breaker = carriage_return + 1;
static_assert(line_feed < lowest_batch_breaker && carriage_return < lowest_batch_breaker
        && lowest_batch_breaker <= end_of_file_mark,
    "a batch of short lines may hold LFs and CRs, never a mark");

// Scans count whole blocks, one after the other, into masks.
using block_scanner = void (*)(const unsigned char* blocks, size_t count, block_masks* masks);

// Summarises a batch of count whole blocks in their order, leaving out the
// plain blocks, and returns the number of summaries.
using block_summariser
    = size_t (*)(const unsigned char* blocks, size_t count, block_summary* summaries);

// Summarises a batch of count whole blocks as one batch of short lines;
// false, usually after its first window, when the batch is not of that kind.
using batch_summariser = bool (*)(const unsigned char* blocks, size_t count, batch_summary& out);

// Steps the generator states of the lanes (see taken_candidates.cpp) until
// one of them draws 0; returns that lane, and adds the candidates passed to
// judged.
using zero_draw_search = int (*)(uint32_t* lanes, uint64_t& judged);

// One instruction set's kernels.
struct kernel_set {
    const char* name;
    block_scanner scan;
    block_summariser summarise;
    batch_summariser summarise_batch; // none where it would not be faster
    zero_draw_search find_zero_draw;
};

// The kernels of every processor, in plain C++, and those of the processor
// the build is for: src/counting/CMakeLists.txt compiles their files and
// defines the macro.
extern const kernel_set portable_kernels;
#if defined(TAZBEL_X86_KERNELS)
extern const kernel_set sse2_kernels;
extern const kernel_set avx2_kernels;
constexpr size_t processor_kernel_sets = 2;
#elif defined(TAZBEL_NEON_KERNELS)
extern const kernel_set neon_kernels;
constexpr size_t processor_kernel_sets = 1;
#else
constexpr size_t processor_kernel_sets = 0;
#endif

// The best kernel set this processor runs.
const kernel_set& best_kernel_set();

// Every kernel set this processor runs, best last, for the tests and the
// choice; returns how many it put in sets.
constexpr size_t most_kernel_sets = 4;
static_assert(1 + processor_kernel_sets <= most_kernel_sets,
    "runnable_kernel_sets() must have room for every kernel set of the build");
size_t runnable_kernel_sets(const kernel_set* (&sets)[most_kernel_sets]);

// Whether a block, from its full masks or its summary, tells more than a
// plain block would: the summarisers leave out those that do not.  Static,
// so that each kernel file has its own copy, compiled for its own set.
template <class block> static bool needs_summary(const block& masks_or_summary)
{
    return masks_or_summary.line_feed_count > 0 || masks_or_summary.has_carriage_return
        || masks_or_summary.has_mark;
}

// A block's summary from its full masks, for the summarisers made from masks.
block_summary summary_of(const block_masks& masks);

// A summariser from a scanner's full masks, for kernel sets that have no
// summariser of their own.
template <block_scanner scan>
size_t summarise_from_masks(const unsigned char* blocks, size_t count, block_summary* summaries)
{
    constexpr size_t scanned_together = 16;
    block_masks masks[scanned_together];
    size_t summarised = 0;
    for (size_t first = 0; first < count; first += scanned_together) {
        size_t scanned = count - first < scanned_together ? count - first : scanned_together;
        scan(blocks + first * block_size, scanned, masks);
        for (size_t b = 0; b < scanned; ++b)
            if (needs_summary(masks[b])) {
                summaries[summarised] = summary_of(masks[b]);
                summaries[summarised++].block = static_cast<uint16_t>(first + b);
            }
    }
    return summarised;
}

} // namespace tazbel

#endif

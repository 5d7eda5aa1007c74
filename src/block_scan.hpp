// Where the line feeds and carriage returns of whole 512-byte blocks stand,
// found many bytes at a time, so that most blocks are counted, not read.
#ifndef TAZBEL_BLOCK_SCAN_HPP
#define TAZBEL_BLOCK_SCAN_HPP

#include <stddef.h>
#include <stdint.h>

#include "text_stream.hpp"

namespace tazbel {

constexpr size_t words_per_block = block_size / 64;

// Bit i of word w stands for byte 64 * w + i of the block.
struct block_masks {
    uint64_t line_feeds[words_per_block];
    uint64_t carriage_returns[words_per_block]; // only when has_carriage_return
    unsigned line_feed_count;
    bool has_carriage_return;
    bool has_mark; // an end-of-file mark anywhere in the block
};

// What most blocks need to be counted without their full masks.
struct block_summary {
    uint16_t block; // its place among the blocks summarised together
    unsigned line_feed_count;
    // The masks of the first and of the last 64-byte word that hold an LF,
    // and their places; words 0 and 7 and their masks when there is none.
    uint64_t first_line_feeds;
    uint64_t last_line_feeds;
    uint8_t first_line_feed_word;
    uint8_t last_line_feed_word;
    uint64_t last_carriage_returns; // the mask of the block's last word
    bool middle_has_line_feed; // an LF in bytes 64 to 447
    bool has_carriage_return;
    bool has_mark;
};

// Scans count whole blocks, one after the other, into masks.
using block_scanner = void (*)(const unsigned char* blocks, size_t count, block_masks* masks);
// Summarises count whole blocks, at most summarised_together, in their
// order, and returns the number of summaries.  A block with no LF, CR or
// mark, as most are inside long lines, has none: it is counted by its
// length alone.
using block_summariser
    = size_t (*)(const unsigned char* blocks, size_t count, block_summary* summaries);
constexpr size_t summarised_together = 32;

// A batch of blocks of short LF lines, counted as one: it holds no byte from
// CR to the mark (0x0D to 0x1A), so no CR and no mark, and an LF in every
// 128 bytes, so every line in it but the first is shorter than 256 bytes.
struct batch_summary {
    uint64_t line_feed_count;
    size_t first_line_feed; // the offsets of its first and last LF
    size_t last_line_feed;
};

constexpr size_t batch_window = 128;

// Summarises count whole blocks as one batch; false, usually after its first
// block, when the batch is not of that kind.
using batch_summariser = bool (*)(const unsigned char* blocks, size_t count, batch_summary& out);

// Whether the block needs a summary, and the one it gets.
bool needs_summary(const block_masks& masks);
block_summary summary_of(const block_masks& masks);
size_t summarise_blocks_portably(
    const unsigned char* blocks, size_t count, block_summary* summaries);
#if defined(__x86_64__) || defined(__i386__)
size_t summarise_blocks_sse2(const unsigned char* blocks, size_t count, block_summary* summaries);
size_t summarise_blocks_avx2(const unsigned char* blocks, size_t count, block_summary* summaries);
#endif

void scan_blocks_portably(const unsigned char* blocks, size_t count, block_masks* masks);
#if defined(__x86_64__) || defined(__i386__)
void scan_blocks_sse2(const unsigned char* blocks, size_t count, block_masks* masks);
void scan_blocks_avx2(const unsigned char* blocks, size_t count, block_masks* masks);
#endif

bool summarise_batch_portably(const unsigned char* blocks, size_t count, batch_summary& out);
#if defined(__x86_64__) || defined(__i386__)
bool summarise_batch_avx2(const unsigned char* blocks, size_t count, batch_summary& out);
#endif

// The fastest scanner and summarisers this processor runs; no batch
// summariser where it would not be faster than summarising each block.
block_scanner fastest_block_scanner();
block_summariser fastest_block_summariser();
batch_summariser fastest_batch_summariser();

} // namespace tazbel

#endif

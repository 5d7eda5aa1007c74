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
    uint64_t carriage_returns[words_per_block];
    unsigned line_feed_count;
    bool has_mark; // an end-of-file mark anywhere in the block
};

// Scans count whole blocks, one after the other, into masks.
using block_scanner = void (*)(const unsigned char* blocks, size_t count, block_masks* masks);

void scan_blocks_portably(const unsigned char* blocks, size_t count, block_masks* masks);
#if defined(__x86_64__) || defined(__i386__)
void scan_blocks_sse2(const unsigned char* blocks, size_t count, block_masks* masks);
void scan_blocks_avx2(const unsigned char* blocks, size_t count, block_masks* masks);
#endif

// The fastest scanner this processor runs.
block_scanner fastest_block_scanner();

} // namespace tazbel

#endif

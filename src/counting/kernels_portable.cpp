// SPDX-License-Identifier: MIT
// The portable kernels: plain C++ for every processor, a byte at a time.
#include "kernels.hpp"
#include "zero_draw_search.hpp"

namespace tazbel {

namespace {

void scan_blocks_portably(const unsigned char* blocks, size_t count, block_masks* masks)
{
    for (size_t b = 0; b < count; ++b, blocks += block_size) {
        block_masks& out = masks[b];
        out.line_feed_count = 0;
        out.has_carriage_return = false;
        out.has_mark = false;
        for (size_t w = 0; w < chunks_per_block; ++w) {
            uint64_t line_feeds = 0;
            uint64_t carriage_returns = 0;
            for (unsigned i = 0; i < 64; ++i) {
                char byte = static_cast<char>(blocks[chunk_size * w + i]);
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

} // namespace

bool needs_summary(const block_masks& masks)
{
    return masks.line_feed_count > 0 || masks.has_carriage_return || masks.has_mark;
}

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

// Batches are summarised block by block here: a batch summary a byte at a
// time would be no faster.
const kernel_set portable_kernels = {"portable", scan_blocks_portably,
    summarise_from_masks<scan_blocks_portably>, nullptr, step_lanes_to_zero_draw};

} // namespace tazbel

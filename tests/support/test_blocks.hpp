// SPDX-License-Identifier: MIT
// Test blocks: a block's masks and summary straight from their definitions,
// a byte at a time, and the block shapes at the boundaries of the counting
// pass's argument (src/counting/counting_pass.hpp), with the files that put
// each shape after every length of candidate in progress that matters.
#ifndef TAZBEL_TESTS_TEST_BLOCKS_HPP
#define TAZBEL_TESTS_TEST_BLOCKS_HPP

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "counting/kernels.hpp"
#include "test_text.hpp"

namespace tazbel::testing {

// The masks of one block, from their definition.
inline block_masks masks_by_definition(const unsigned char* block)
{
    block_masks masks = {};
    for (size_t i = 0; i < block_size; ++i) {
        uint64_t bit = uint64_t{1} << (i % chunk_size);
        if (block[i] == '\n') {
            masks.line_feeds[i / chunk_size] |= bit;
            ++masks.line_feed_count;
        }
        if (block[i] == '\r') {
            masks.carriage_returns[i / chunk_size] |= bit;
            masks.has_carriage_return = true;
        }
        if (block[i] == 0x1A)
            masks.has_mark = true;
    }
    return masks;
}

// The summary of one block, from its definition (kernels.hpp): the masks of
// the chunks of its first and last LF, chunks 0 and 7 when it has none.
inline block_summary summary_by_definition(const unsigned char* block)
{
    const size_t none = block_size;
    size_t first = none;
    size_t last = none;
    block_summary summary = {};
    for (size_t i = 0; i < block_size; ++i) {
        if (block[i] == '\n') {
            ++summary.line_feed_count;
            first = first == none ? i : first;
            last = i;
            summary.middle_has_line_feed |= i >= 64 && i < 448;
        }
        summary.has_carriage_return |= block[i] == '\r';
        summary.has_mark |= block[i] == 0x1A;
    }
    size_t first_chunk = first == none ? 0 : first / 64;
    size_t last_chunk = last == none ? 7 : last / 64;
    for (size_t i = 0; i < 64; ++i) {
        uint64_t bit = uint64_t{1} << i;
        if (block[64 * first_chunk + i] == '\n')
            summary.first_line_feeds |= bit;
        if (block[64 * last_chunk + i] == '\n')
            summary.last_line_feeds |= bit;
        if (block[448 + i] == '\r')
            summary.last_carriage_returns |= bit;
    }
    summary.first_line_feed_chunk = static_cast<uint8_t>(first_chunk);
    summary.last_line_feed_chunk = static_cast<uint8_t>(last_chunk);
    return summary;
}

inline const unsigned char* bytes_of(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// A block at a boundary of the argument, named as its corpus file is.
struct block_shape {
    std::string name;
    std::string bytes; // block_size of them
};

// A block of letters, a period of 26 so that a piece begun a byte off reads
// differently, with the given bytes at the given places.
inline std::string letters_with(const std::vector<std::pair<size_t, char>>& bytes)
{
    std::string block(block_size, 'a');
    for (size_t i = 0; i < block_size; ++i)
        block[i] = static_cast<char>('a' + i % 26);
    for (const auto& [at, byte] : bytes)
        block[at] = byte;
    return block;
}

// Text, then short CR LF lines to the end of the block: the last LF stands
// in the last chunk.
inline std::string then_dos_lines(const std::string& text)
{
    std::string block = text;
    while (block.size() < block_size)
        block += "b\r\n";
    block.resize(block_size);
    return block;
}

inline std::vector<block_shape> boundary_shapes()
{
    std::vector<block_shape> shapes = {{"plain", letters_with({})}};
    // One LF: first and last at once; at 12 and 13 the bytes after it make a
    // piece of 499 or fall one short.
    for (size_t at : {0, 1, 12, 13, 63, 64, 447, 448, 485, 486, 497, 498, 499, 500, 501, 510, 511})
        shapes.push_back({"one-lf-at-" + std::to_string(at), letters_with({{at, '\n'}})});
    // Two LFs with nothing between in chunks 1 to 6, 497 to 501 bytes apart:
    // from 500 apart the bytes between make a piece of 499 and the LF one
    // of its own.
    for (size_t apart = 497; apart <= 501; ++apart) {
        shapes.push_back(
            {"lfs-at-0-and-" + std::to_string(apart), letters_with({{0, '\n'}, {apart, '\n'}})});
        shapes.push_back({"lfs-at-" + std::to_string(511 - apart) + "-and-511",
            letters_with({{511 - apart, '\n'}, {511, '\n'}})});
    }
    // LFs at both ends and one more: in chunks 1 to 6 it keeps every gap
    // short; in chunk 0 or 7 it leaves a gap of 505 bytes.
    for (size_t between : {5, 64, 128, 192, 256, 320, 384, 447, 506})
        shapes.push_back({"lfs-at-0-" + std::to_string(between) + "-and-511",
            letters_with({{0, '\n'}, {between, '\n'}, {511, '\n'}})});
    // CRs: they shorten the lengths the LFs alone give.
    shapes.push_back({"one-cr", letters_with({{100, '\r'}})});
    for (size_t apart : {500, 501})
        shapes.push_back({"cr-between-lfs-at-0-and-" + std::to_string(apart),
            letters_with({{0, '\n'}, {250, '\r'}, {apart, '\n'}})});
    for (size_t first : {485, 486, 497, 498, 499})
        shapes.push_back({"first-lf-at-" + std::to_string(first) + "-then-dos-lines",
            then_dos_lines(repeat('a', first) + "\n")});
    for (size_t returns : {1, 13})
        shapes.push_back({std::to_string(returns) + "-crs-then-first-lf-at-498-then-dos-lines",
            then_dos_lines(repeat('\r', returns) + repeat('a', 498 - returns) + "\n")});
    shapes.push_back({"dos-lines", then_dos_lines("")});
    shapes.push_back({"crs-beside-the-last-lf-at-500",
        letters_with({{10, '\n'}, {499, '\r'}, {500, '\n'}, {501, '\r'}, {511, '\r'}})});
    // The last LF first in the last chunk, a CR last in it: the summary's
    // CR mask is counted whole, its top bit too.
    shapes.push_back({"crs-after-one-lf-at-448",
        letters_with({{448, '\n'}, {449, '\r'}, {450, '\r'}, {480, '\r'}, {511, '\r'}})});
    shapes.push_back({"crs-either-side-of-the-last-lf-at-447",
        letters_with({{10, '\n'}, {200, '\r'}, {447, '\n'}, {460, '\r'}, {511, '\r'}})});
    // Marks: the data ends at one first in its block, after CRs at most.
    shapes.push_back({"mark-at-0", letters_with({{0, '\x1A'}})});
    shapes.push_back({"crs-then-mark", letters_with({{0, '\r'}, {1, '\r'}, {2, '\x1A'}})});
    shapes.push_back({"mark-at-1", letters_with({{1, '\x1A'}})});
    shapes.push_back({"lf-then-mark", letters_with({{0, '\n'}, {1, '\x1A'}})});
    shapes.push_back({"mark-between-lfs", letters_with({{5, '\n'}, {256, '\x1A'}, {300, '\n'}})});
    shapes.push_back({"mark-at-511", letters_with({{511, '\x1A'}})});
    shapes.push_back({"all-lfs", repeat('\n', block_size)});
    return shapes;
}

// The lengths of a candidate in progress as a block starts that matter: a
// plain block after 486 ends two candidates, after 485 one; 13 bytes over
// a piece of 499 and 12 are what a plain block leaves, and what 499 leaves
// of 512.
inline const std::vector<size_t>& lengths_in_progress()
{
    static const std::vector<size_t> lengths = {0, 1, 12, 13, 485, 486, 497, 498};
    return lengths;
}

// Text, then letters up to a block border with `stored` bytes after the
// last LF.
inline std::string with_candidate_in_progress(std::string text, size_t stored)
{
    size_t letters = (block_size - (text.size() + 1 + stored) % block_size) % block_size;
    for (size_t i = 0; i < letters; ++i)
        text += static_cast<char>('A' + i % 26);
    return text + "\n" + repeat('p', stored);
}

// A file that counts a shape after each length in progress, between
// numbered lines, so that a candidate miscounted in any of them moves every
// later one.
inline std::string shape_file(const block_shape& shape)
{
    std::string text = numbered_lines(300);
    // Nothing in progress last: a mark first in its block then ends the data.
    const std::vector<size_t>& lengths = lengths_in_progress();
    for (auto stored = lengths.rbegin(); stored != lengths.rend(); ++stored) {
        text = with_candidate_in_progress(text, *stored) + shape.bytes;
        for (int i = 0; i < 3; ++i)
            text += "after " + std::to_string(*stored) + "-" + std::to_string(i) + "\n";
    }
    return text + numbered_lines(300, "\n", 301);
}

// Lines whose lengths straddle one, two and three whole pieces, each
// starting at a block border and 13 bytes before one.
inline std::string long_lines_file()
{
    std::string text = numbered_lines(300);
    for (size_t length : {498, 499, 997, 998, 1496, 1497})
        for (size_t stored : {0, 13}) {
            text = with_candidate_in_progress(text, stored);
            for (size_t i = 0; i < length - stored; ++i)
                text += static_cast<char>('a' + i % 26);
            text += "\nafter " + std::to_string(length) + "\n";
        }
    return text + numbered_lines(300, "\n", 301);
}

} // namespace tazbel::testing

#endif

// SPDX-License-Identifier: MIT
// The three ways the counting pass counts one block, each against the
// reference model: every block shape at the boundaries of the argument,
// after every length of candidate in progress that matters.
#include "counting/block_counts.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "reference_model.hpp"
#include "test_blocks.hpp"

using namespace tazbel;
using namespace tazbel::testing;

namespace {

// What one block does to the line read: the candidates it ends, the one in
// progress as it starts among them, the bytes it leaves in progress, and
// whether it ends the data.
struct block_count {
    uint64_t ended;
    size_t left;
    bool ends_data;

    bool operator==(const block_count& other) const
    {
        return ended == other.ended && left == other.left && ends_data == other.ends_data;
    }
};

std::ostream& operator<<(std::ostream& out, const block_count& count)
{
    if (count.ends_data)
        return out << "{ends the data}";
    return out << "{" << count.ended << " candidates ended, " << count.left << " bytes left}";
}

// The model reads a block that leaves `stored` bytes in progress, the
// block, and then an LF, which ends what the block leaves in progress
// unless the block ends the data.
block_count by_the_model(const std::string& block, size_t stored)
{
    const size_t no_error = static_cast<size_t>(-1);
    std::string before = with_candidate_in_progress("", stored);
    size_t whole = tazbel::testing::decode(before, no_error).candidates.size() - (stored > 0);
    std::vector<std::string> candidates
        = tazbel::testing::decode(before + block + "\n", no_error).candidates;
    if (candidates.size() == whole)
        return {0, 0, true};
    return {candidates.size() - whole - 1, candidates.back().size() - 1, false};
}

struct counter_in_progress {
    explicit counter_in_progress(size_t stored)
        : counter(0, portable_kernels.find_zero_draw, chosen)
    {
        counter.skip(0, stored);
    }

    char chosen[line_capacity] = "";
    candidate_counter counter;
};

block_count by_decoding(const std::string& block, size_t stored)
{
    counter_in_progress start(stored);
    bool goes_on = tazbel::decode(start.counter, bytes_of(block), block.size());
    return {start.counter.candidates_delivered(), start.counter.in_progress(), !goes_on};
}

block_count by_masks(const std::string& block, size_t stored)
{
    counter_in_progress start(stored);
    block_count count = {0, 0, false};
    count_from_masks(start.counter, masks_by_definition(bytes_of(block)), count.ended, count.left);
    return count;
}

// Whether the summary can tell, by the argument in counting_pass.hpp: with
// no LF, where there is no CR; else where no two LFs in a row stand more
// than 498 bytes apart as the summary sees them (at most 499 from the first
// to the last, or one in chunks 1 to 6), and, with CRs, where the piece in
// progress ends at the first LF below 499 raw bytes and the last LF stands
// in the last chunk.
bool summary_can_tell(const std::string& block, size_t stored)
{
    size_t first = block.find('\n');
    size_t last = block.rfind('\n');
    bool returns = block.find('\r') != std::string::npos;
    if (first == std::string::npos)
        return !returns;
    bool middle = false;
    for (size_t i = 64; i < 448; ++i)
        middle |= block[i] == '\n';
    bool gaps_told = last - first <= 499 || middle;
    return gaps_told && (!returns || (stored + first < 499 && last >= 448));
}

// False when the summary cannot tell.
bool by_summary(const std::string& block, size_t stored, block_count& count)
{
    counter_in_progress start(stored);
    count = {0, 0, false};
    return count_from_summary(
        start.counter, summary_by_definition(bytes_of(block)), count.ended, count.left);
}

TEST(block_counts, every_way_counts_every_shape_as_the_model_does)
{
    int told = 0;
    int declined = 0;
    for (const block_shape& shape : boundary_shapes())
        for (size_t stored : lengths_in_progress()) {
            std::string where
                = shape.name + ", after " + std::to_string(stored) + " bytes in progress";
            block_count expected = by_the_model(shape.bytes, stored);
            EXPECT_EQ(by_decoding(shape.bytes, stored), expected) << where;
            // The pass decodes every block with a mark.
            if (summary_by_definition(bytes_of(shape.bytes)).has_mark)
                continue;
            EXPECT_EQ(by_masks(shape.bytes, stored), expected) << where;
            block_count from_summary = {0, 0, false};
            bool from_summary_told = by_summary(shape.bytes, stored, from_summary);
            // A block the summary can tell, counted from its masks, is only
            // slower: the summary must take every one.
            EXPECT_EQ(from_summary_told, summary_can_tell(shape.bytes, stored)) << where;
            if (from_summary_told) {
                EXPECT_EQ(from_summary, expected) << where << ", from the summary";
                ++told;
            } else {
                ++declined;
            }
        }
    // Both outcomes of the summary are checked.
    EXPECT_GT(told, 100);
    EXPECT_GT(declined, 50);
}

TEST(split_into_candidates, leaves_less_than_a_piece_over)
{
    for (size_t length : {0, 1, 498, 499, 500, 997, 998, 999, 1496, 1497, 1498, 1995, 1996, 2500}) {
        uint64_t candidates = 7;
        size_t left = split_into_candidates(length, candidates);
        EXPECT_EQ(candidates, 7 + length / 499) << length << " bytes";
        EXPECT_EQ(left, length % 499) << length << " bytes";
    }
}

} // namespace

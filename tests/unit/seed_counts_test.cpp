// SPDX-License-Identifier: MIT
// What the printed lines of every seed add up to.
#include "printed_lines.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace tazbel::chances;

namespace {

// Each test refills all 65536 entries before counting, so no test depends on what another left
// behind. Static storage also keeps the 512 KiB off the stack.
uint64_t printed[seed_count];

TEST(count_seeds, adds_up_the_printed_lines)
{
    struct {
        const char* name;
        uint64_t lines;
        std::function<uint64_t(uint32_t seed)> prints;
        seed_counts counts;
    } cases[] = {
        {"one line", 1, [](uint32_t) { return 1; }, {0, 65536, 65536, 0, {1, 65536}, {1, 65536}}},
        // 21846 seeds print line 1, 21845 each line 2 and 3, none line 4.
        {"the last line unprinted", 4, [](uint32_t seed) { return 1 + seed % 3; },
            {21846 + 21845, 21846, 0, 1, {1, 21846}, {4, 0}}},
        {"a line inside unprinted", 3, [](uint32_t seed) { return seed % 2 ? 3 : 1; },
            {32768, 32768, 32768, 1, {1, 32768}, {2, 0}}},
        {"the first of equals", 2, [](uint32_t seed) { return seed < 32768 ? 2 : 1; },
            {32768, 32768, 32768, 0, {1, 32768}, {1, 32768}}},
        {"the middle line of an odd count is in the second half", 5,
            [](uint32_t seed) { return 1 + seed % 5; },
            {13108 + 13107, 13108, 13107, 0, {1, 13108}, {2, 13107}}},
        {"the last line printed by one seed", 2,
            [](uint32_t seed) { return seed == seed_count - 1 ? 2 : 1; },
            {65535, 65535, 1, 0, {1, 65535}, {2, 1}}},
        {"line 1000 of 1000000 and no other", 1000000, [](uint32_t) { return 1000; },
            {65536, 0, 0, 999999, {1000, 65536}, {1, 0}}},
    };
    for (const auto& c : cases) {
        for (uint32_t seed = 0; seed < seed_count; ++seed)
            printed[seed] = c.prints(seed);
        seed_counts counts = count_seeds(c.lines, printed);
        EXPECT_EQ(counts.first_half, c.counts.first_half) << c.name;
        EXPECT_EQ(counts.first_line, c.counts.first_line) << c.name;
        EXPECT_EQ(counts.last_line, c.counts.last_line) << c.name;
        EXPECT_EQ(counts.unprinted, c.counts.unprinted) << c.name;
        EXPECT_EQ(counts.most.line, c.counts.most.line) << c.name;
        EXPECT_EQ(counts.most.seeds, c.counts.most.seeds) << c.name;
        // A line that no seed prints competes for the least with 0 seeds, so the lowest such line
        // is expected here.
        EXPECT_EQ(counts.least.line, c.counts.least.line) << c.name;
        EXPECT_EQ(counts.least.seeds, c.counts.least.seeds) << c.name;
    }
}

TEST(seeds_by_line, tells_the_seeds_of_each_line_in_turn)
{
    for (uint32_t seed = 0; seed < seed_count; ++seed)
        printed[seed] = seed < 3 ? 2 : seed < 10 ? 5 : 9;
    seeds_by_line seeds(printed);
    const uint32_t expected[] = {0, 3, 0, 0, 7, 0, 0, 0, seed_count - 10, 0, 0};
    for (uint64_t line = 1; line <= 11; ++line)
        EXPECT_EQ(seeds.seeds_of(line), expected[line - 1]) << "line " << line;
    // Lines skipped are passed over.
    seeds_by_line skipping(printed);
    EXPECT_EQ(skipping.seeds_of(5), 7u);
    EXPECT_EQ(skipping.seeds_of(9), seed_count - 10);
    EXPECT_EQ(skipping.seeds_of(12), 0u);
}

TEST(count_seeds, of_a_file_of_a_thousand_lines)
{
    // Counted draw by draw over every seed: two lines no seed prints, and
    // one printed 3.6 times as often as its share.
    find_printed_lines(1000, printed);
    seed_counts counts = count_seeds(1000, printed);
    EXPECT_EQ(counts.unprinted, 2u);
    EXPECT_EQ(counts.least.line, 242u);
    EXPECT_EQ(counts.most.line, 545u);
    // An even share would be 65536 / 1000, about 65.5 seeds.
    EXPECT_EQ(counts.most.seeds, 239u);
    seeds_by_line seeds(printed);
    // With the count of 2 above, these two zeros pin down exactly which lines go unprinted; 242 is
    // the least because it is the lower.
    EXPECT_EQ(seeds.seeds_of(242), 0u);
    EXPECT_EQ(seeds.seeds_of(652), 0u);
}

} // namespace

// SPDX-License-Identifier: MIT
#include "core/line_selection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tazbel;

namespace {

// Checks how one line is picked from many in a single pass: a seed built from the time and process
// number starts a generator, and a running selection spends one draw per candidate to decide
// whether it replaces the line kept so far. The generator, seed and acceptance rule are tested
// alone first, then together through line_selection. Expected draws are fixed numbers, so a change
// to the generator shifts the later choices too. The helper here uses a fresh generator per call,
// so calls cannot disturb one another.
std::vector<int> draws_after_seed(uint16_t seed, int count)
{
    generator source;
    source.seed(seed);
    std::vector<int> draws;
    draws.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        draws.push_back(source.draw());
    return draws;
}

TEST(generator, known_sequences)
{
    EXPECT_EQ(draws_after_seed(1, 5), (std::vector<int>{346, 130, 10982, 1090, 11656}));
    // Seed 0 gives 0 and then the sequence of seed 1, one draw late.
    EXPECT_EQ(draws_after_seed(0, 4), (std::vector<int>{0, 346, 130, 10982}));
    generator unseeded;
    EXPECT_EQ(unseeded.draw(), 346); // the state is 1 before any seeding
}

TEST(generator, draws_stay_within_fifteen_bits)
{
    generator source;
    source.seed(0xFFFF);
    for (int i = 0; i < 100000; ++i)
        ASSERT_LE(source.draw(), 32767);
}

TEST(generator, only_two_seeds_make_the_first_draw_the_largest)
{
    std::vector<unsigned> seeds;
    // The counter is wider than 16 bits: a uint16_t would wrap to 0 after 0xFFFF and the loop
    // would not end.
    for (unsigned seed = 0; seed <= 0xFFFF; ++seed)
        if (draws_after_seed(static_cast<uint16_t>(seed), 1)[0] == 32767)
            seeds.push_back(seed);
    EXPECT_EQ(seeds, (std::vector<unsigned>{3501, 7002}));
}

TEST(seed_from, sums_time_halves_and_process_number_with_wrap_around)
{
    // In the last case the halves are 65523 and 26949; with 4242 they sum to 96714, which leaves
    // 31178 in 16 bits.
    struct {
        uint32_t time;
        uint16_t process;
        uint16_t seed;
    } cases[] = {
        {0, 0, 0},
        {0, 12345, 12345},
        {0x00010002, 3, 6},
        {0xFFFF0001, 0, 0}, // 0x0001 + 0xFFFF wraps
        {0x8000'8000, 0x8000, 0x8000},
        {1766195187, 4242,
            static_cast<uint16_t>((1766195187 & 0xFFFF) + (1766195187 >> 16) + 4242)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(seed_from(c.time, c.process), c.seed) << c.time << " " << c.process;
}

TEST(is_taken, boundaries_of_the_quotient)
{
    // Past the first candidate, a draw must be strictly below 32767 / number: for 3 that is
    // 10922.33, so 10922 passes and 10923 does not. The low 32 bits of 1 << 40 are zero, so a
    // product cut to 32 bits would let draw 1 through.
    struct {
        uint16_t draw;
        uint64_t number; // of the candidate
        bool taken;
    } cases[] = {
        {0, 1, true},
        {32767, 1, true}, // the first candidate is always taken
        {16383, 2, true},
        {16384, 2, false}, // 16383.5
        {10922, 3, true},
        {10923, 3, false},
        {4680, 7, true},
        {4681, 7, false}, // equal to the quotient: refused
        {1056, 31, true},
        {1057, 31, false},
        {0, 32766, true},
        {1, 32766, true},
        {2, 32766, false},
        {0, 32767, true},
        {1, 32767, false},
        {0, 32768, true},
        {1, 32768, false},
        {0, 1ull << 40, true},
        {1, 1ull << 40, false},
        {32767, 1ull << 63, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_taken(c.draw, c.number), c.taken)
            << "draw " << c.draw << ", candidate " << c.number;
}

TEST(is_taken, agrees_with_the_floating_point_quotient)
{
    std::vector<uint64_t> numbers;
    // Starts at 2 because candidate 1 is taken even on draw 32767, which the strict comparison
    // below would refuse.
    for (uint64_t k = 2; k <= 400; ++k)
        numbers.push_back(k);
    for (uint64_t k : {1057u, 4681u, 10000u, 32766u, 32767u, 32768u, 65535u, 100000u})
        numbers.push_back(k);
    for (uint64_t k : numbers)
        for (uint32_t draw = 0; draw <= 32767; ++draw)
            ASSERT_EQ(
                is_taken(static_cast<uint16_t>(draw), k), draw < 32767.0 / static_cast<double>(k))
                << "draw " << draw << ", candidate " << k;
}

// The number of the line chosen from a file of count lines, 0 for none.
int chosen_among(uint16_t seed, int count)
{
    generator source;
    source.seed(seed);
    line_selection selection(source);
    char chosen[16] = "";
    // The text of each line is its own number, so chosen ends up naming the last candidate taken.
    for (int k = 1; k <= count; ++k)
        selection.offer(std::to_string(k).c_str(), chosen);
    EXPECT_EQ(selection.candidates_offered(), static_cast<uint64_t>(count));
    return chosen[0] == '\0' ? 0 : std::stoi(chosen);
}

TEST(line_selection, worked_choices)
{
    struct {
        uint16_t seed;
        int lines;
        int chosen;
    } cases[] = {
        {1, 5, 4},
        {12345, 5, 3},
        {29969, 7, 6}, // its 7th draw is 4681, the quotient itself
        {3501, 1, 1}, // first draw 32767, yet the first line is taken
        {7002, 1, 1},
        {7002, 10, 1},
        {1, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chosen_among(c.seed, c.lines), c.chosen)
            << "seed " << c.seed << ", " << c.lines << " lines";
}

TEST(line_selection, draws_once_per_candidate_whether_taken_or_not)
{
    generator source;
    source.seed(29969);
    line_selection selection(source);
    char chosen[8] = "";
    for (int k = 0; k < 6; ++k)
        selection.offer("x\n", chosen);
    // The selection must advance this very generator, not a copy, and a skipped or extra draw
    // would put another number here.
    EXPECT_EQ(source.draw(), 4681); // the 7th draw of this seed
}

TEST(line_selection, the_copy_ends_at_a_nul)
{
    generator source;
    source.seed(1);
    line_selection selection(source);
    // The old text shows whether a NUL is written after the copy: without one, its third letter
    // would remain and the result would read "abd".
    char chosen[16] = "old";
    const char candidate[] = "ab\0cd\n";
    selection.offer(candidate, chosen);
    EXPECT_EQ(std::string(chosen), "ab");
}

} // namespace

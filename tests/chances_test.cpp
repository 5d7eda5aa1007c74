/*
 * Tests the chance arithmetic in stages: taking_draws against a count made by trying each draw
 * with is_taken, printed against chances worked by hand and a total of 1, and first_half against
 * known figures and short lists. The larger first_half cases take their input from printed, so an
 * error there shows in both.
 */
#include "chances.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/line_selection.hpp"

using namespace tazbel;
using namespace tazbel::chances;

namespace {

TEST(taking_draws, counts_the_draws_the_rule_accepts)
{
    std::vector<uint64_t> lines;
    for (uint64_t k = 1; k <= 1100; ++k)
        lines.push_back(k);
    for (uint64_t k : {4680u, 4681u, 4682u, 10000u, 32766u, 32767u, 32768u, 100000u})
        lines.push_back(k);
    for (uint64_t k : lines) {
        uint32_t accepted = 0;
        for (uint32_t draw = 0; draw < draw_count; ++draw)
            accepted += is_taken(static_cast<uint16_t>(draw), k);
        ASSERT_EQ(taking_draws(k), accepted) << "line " << k;
    }
}

TEST(printed, small_files_exactly)
{
    const long double half = 0.5L, third = 10923.0L / 32768; // ceil(32767 / 3) draws
    struct {
        uint64_t lines;
        std::vector<long double> chances;
    } cases[] = {
        {1, {1.0L}}, // the first line is always taken
        {2, {half, half}},
        {3, {half * (1 - third), half * (1 - third), third}},
    };
    for (const auto& c : cases) {
        auto chances = printed(c.lines);
        // Stops the test on a wrong size, before the loop indexes past the shorter list.
        ASSERT_EQ(chances.size(), c.chances.size());
        for (size_t k = 0; k < chances.size(); ++k)
            EXPECT_EQ(chances[k], c.chances[k]) << c.lines << " lines, line " << k + 1;
    }
}

TEST(printed, some_line_is_always_printed)
{
    for (uint64_t lines : {1u, 2u, 7u, 10u, 1000u, 32767u, 32768u, 100000u}) {
        long double sum = 0.0L;
        for (long double chance : printed(lines))
            sum += chance;
        EXPECT_NEAR(static_cast<double>(sum), 1.0, 1e-12) << lines << " lines";
    }
}

TEST(first_half, the_known_figures_to_their_digits)
{
    struct {
        uint64_t lines;
        double figure;
        int digits;
    } cases[] = {
        {1000, 0.4962, 4},
        {32767, 0.368, 3},
        {100000, 0.217, 3},
    };
    for (const auto& c : cases) {
        double chance = static_cast<double>(first_half(printed(c.lines)));
        // Rounds to the figure: within half a unit of its last digit.  The
        // rounded value itself is not compared: x87 arithmetic keeps it in
        // extended precision, a hair off the double the figure is.
        double half_unit = 0.5 * std::pow(10.0, -c.digits);
        EXPECT_NEAR(chance, c.figure, half_unit) << c.lines << " lines: " << chance;
    }
}

TEST(first_half, is_the_sum_over_the_first_lines_halved_down)
{
    // Three lines halve down to one, so only the first 0.25 counts; a single line leaves an empty
    // half.
    EXPECT_EQ(first_half({0.25L, 0.25L, 0.5L}), 0.25L);
    EXPECT_EQ(first_half({0.5L, 0.5L}), 0.5L);
    EXPECT_EQ(first_half({1.0L}), 0.0L);
}

} // namespace

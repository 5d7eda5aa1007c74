// SPDX-License-Identifier: MIT
#include "ideal_chances.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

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

TEST(run_end, is_the_last_line_taken_by_as_many_draws)
{
    // Every run below the limit, and the endless run of the draw 0.
    for (uint64_t line = 1; line <= 40000;) {
        uint64_t end = run_end(line, 40000);
        ASSERT_GE(end, line);
        ASSERT_EQ(taking_draws(end), taking_draws(line)) << "line " << line;
        if (end < 40000) {
            ASSERT_LT(taking_draws(end + 1), taking_draws(line)) << "line " << line;
        }
        line = end + 1;
    }
    EXPECT_EQ(run_end(32767, most_lines), most_lines);
    EXPECT_EQ(run_end(5, 5), 5u);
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
        each_line in_order(c.lines);
        for (uint64_t k = 1; k <= c.lines; ++k) {
            EXPECT_EQ(printed(c.lines, k).value(), c.chances[k - 1])
                << c.lines << " lines, line " << k;
            EXPECT_EQ(in_order.next().value(), c.chances[k - 1])
                << c.lines << " lines, line " << k << " in order";
        }
        EXPECT_EQ(printed(c.lines, c.lines + 1).value(), 0.0L) << "past the last line";
    }
}

TEST(printed, some_line_is_always_printed)
{
    for (uint64_t lines : {1u, 2u, 7u, 10u, 1000u, 32767u, 32768u, 100000u}) {
        long double sum = 0.0L;
        each_line in_order(lines);
        for (uint64_t k = 1; k <= lines; ++k) {
            chance next = in_order.next();
            sum += next.value();
            // The running quotient against a fresh product, now and then.
            if (k % 997 == 1 || k == lines) {
                ASSERT_NEAR(
                    static_cast<double>(next.value() / printed(lines, k).value()), 1.0, 1e-15)
                    << lines << " lines, line " << k;
            }
        }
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
        double chance = static_cast<double>(first_half(c.lines).value());
        // Rounds to the figure: within half a unit of its last digit.  The
        // rounded value itself is not compared: x87 arithmetic keeps it in
        // extended precision, a hair off the double the figure is.
        double half_unit = 0.5 * std::pow(10.0, -c.digits);
        EXPECT_NEAR(chance, c.figure, half_unit) << c.lines << " lines: " << chance;
    }
}

TEST(first_half, is_the_sum_over_the_first_lines_halved_down)
{
    // One line: no line is in its first half.  Three: only the first is.
    EXPECT_EQ(first_half(1).value(), 0.0L);
    EXPECT_EQ(first_half(2).value(), 0.5L);
    EXPECT_EQ(first_half(3).value(), printed(3, 1).value());
    for (uint64_t lines : {9u, 10u, 1001u}) {
        long double sum = 0.0L;
        for (uint64_t k = 1; k <= lines / 2; ++k)
            sum += printed(lines, k).value();
        EXPECT_NEAR(static_cast<double>(first_half(lines).value()), static_cast<double>(sum), 1e-15)
            << lines << " lines";
    }
}

TEST(chances, of_the_longest_files_keep_their_digits)
{
    // The first line of 10^8 lines: (1 - 1/32768)^(10^8 - 32766) times the
    // product over the lines below 32767, about 10^-1330, out of reach of a
    // double.  Its decimal logarithm is worked out apart, in double.
    double below = 0.0;
    for (uint64_t k = 2; k < 32767; ++k)
        below += std::log10(1.0 - taking_draws(k) / 32768.0);
    const uint64_t lines = 100000000;
    double logarithm = below + static_cast<double>(lines - 32766) * std::log10(1.0 - 1.0 / 32768);
    decimal first = in_decimal(printed(lines, 1), 3);
    EXPECT_EQ(first.exponent, static_cast<int64_t>(std::floor(logarithm)));
    EXPECT_NEAR(static_cast<double>(first.digits) / 1000,
        std::pow(10.0, logarithm - std::floor(logarithm)), 0.002);

    // The rounding carries into the exponent: 9.9996 is 1.000e+01.
    decimal carried = in_decimal(chance{0.99996L * 0.625L, 4}, 3); // 9.99936
    EXPECT_EQ(carried.digits, 1000u);
    EXPECT_EQ(carried.exponent, 1);
    EXPECT_EQ(in_decimal(printed(1, 1), 3).digits, 1000u);
    EXPECT_EQ(in_decimal(printed(1, 1), 3).exponent, 0);
    EXPECT_LT(in_decimal(first_half(most_lines), 4).exponent, -6000000);
    // The chance 1 as it starts, 1 * 2^0, and the chance 0.
    EXPECT_EQ(in_decimal(chance{}, 3).digits, 1000u);
    EXPECT_EQ(in_decimal(chance{}, 3).exponent, 0);
    EXPECT_EQ(in_decimal(printed(1, 2), 3).digits, 0u);
    EXPECT_EQ(in_decimal(printed(1, 2), 3).exponent, 0);
}

TEST(chances, multiply_and_divide_with_their_exponents)
{
    const chance quarter{0.5L, -1}, three_sixteenths{0.75L, -2};
    EXPECT_EQ((quarter * three_sixteenths).value(), 0.046875L);
    EXPECT_EQ((quarter / three_sixteenths).value(), 4.0L / 3);
    EXPECT_EQ((quarter / quarter).value(), 1.0L);
}

} // namespace

namespace {

// A share in four decimals is the double's exact value rounded, a half to
// even, as the C library's printf rounds it.
TEST(in_fixed_decimals, rounds_the_double_as_printf_does)
{
    const long double values[] = {0.0L, 1.0L, 0.5L, 1.0L / 32, 3.0L / 32, 0.49995L, 0.00005L,
        0.4962L, 2.0L / 3, 0.99995L, 0.000049999L,
        // 1562.5 rounds down to even, 0.15 at a 64-bit shift to 0.
        5.0L / 32, 1.0L / 65536};
    for (long double value : values) {
        chance c;
        int shift = 0;
        c.fraction = frexpl(value, &shift);
        c.exponent = shift;
        char text[32];
        snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
        const uint64_t digits = in_fixed_decimals(c, 4);
        char mine[32];
        snprintf(mine, sizeof mine, "%llu.%04llu", static_cast<unsigned long long>(digits / 10000),
            static_cast<unsigned long long>(digits % 10000));
        EXPECT_STREQ(mine, text) << static_cast<double>(value);
    }
}

} // namespace

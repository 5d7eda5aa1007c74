// SPDX-License-Identifier: MIT
// The line each seed prints, against the program's own generator and rule
// run draw by draw.
#include "printed_lines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/line_selection.hpp"

using namespace tazbel;
using namespace tazbel::chances;

namespace {

uint64_t printed[seed_count];

// Every seed run draw by draw to the largest count, noting at each count
// the last line taken so far.  Seeds go in lanes, a line at a time, so
// that the compiler can draw for several at once.
std::vector<std::vector<uint64_t>> drawn_one_by_one(const std::vector<uint64_t>& counts)
{
    constexpr uint32_t lanes = 64;
    std::vector<std::vector<uint64_t>> last(counts.size(), std::vector<uint64_t>(seed_count));
    for (uint32_t first = 0; first < seed_count; first += lanes) {
        generator draws[lanes];
        uint32_t taken[lanes] = {};
        for (uint32_t i = 0; i < lanes; ++i)
            draws[i].seed(static_cast<uint16_t>(first + i));
        size_t next = 0;
        for (uint32_t k = 1; next < counts.size(); ++k) {
            for (uint32_t i = 0; i < lanes; ++i)
                taken[i] = is_taken(draws[i].draw(), k) ? k : taken[i];
            for (; next < counts.size() && counts[next] == k; ++next)
                for (uint32_t i = 0; i < lanes; ++i)
                    last[next][first + i] = taken[i];
        }
    }
    return last;
}

TEST(find_printed_lines, is_the_last_line_taken_for_every_seed)
{
    // Every bound of the rule below the limit and a little past it: the
    // lines judged draw by draw (to 1024) and those found by their draws'
    // places, the divisors of 32767, the limit.
    const std::vector<uint64_t> counts = {1, 2, 3, 7, 10, 31, 100, 151, 217, 1000, 1023, 1024, 1025,
        1056, 1057, 4681, 10000, 16383, 16384, 32766, 32767, 32768, 40000};
    const auto expected = drawn_one_by_one(counts);
    for (size_t i = 0; i < counts.size(); ++i) {
        find_printed_lines(counts[i], printed);
        uint32_t wrong = 0;
        for (uint32_t seed = 0; seed < seed_count; ++seed)
            if (printed[seed] != expected[i][seed] && ++wrong <= 3)
                ADD_FAILURE() << counts[i] << " lines, seed " << seed << ": " << printed[seed]
                              << ", drawn one by one " << expected[i][seed];
        EXPECT_EQ(wrong, 0u) << counts[i] << " lines";
    }
}

// The state after `steps` draws from state.
uint32_t stepped(uint32_t state, uint64_t steps)
{
    uint32_t multiplier = generator::multiplier, increment = generator::increment;
    for (; steps > 0; steps >>= 1) {
        if (steps & 1)
            state = state * multiplier + increment;
        increment = increment * multiplier + increment;
        multiplier *= multiplier;
    }
    return state;
}

// The last line taken up to `lines`, found from the end: the generator run
// backwards from line `lines` until the rule takes a line.
uint64_t taken_last_from_the_end(uint16_t seed, uint64_t lines)
{
    uint32_t inverse = generator::multiplier; // the multiplier's inverse mod 2^32
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - generator::multiplier * inverse;
    uint32_t state = stepped(seed, lines);
    for (uint64_t k = lines; k >= 1; --k) {
        if (is_taken(generator::draw_of(state), k))
            return k;
        state = (state - generator::increment) * inverse;
    }
    return 0;
}

TEST(find_printed_lines, of_the_longest_files_is_the_last_line_taken)
{
    for (uint64_t lines : {40000ull, 100000ull, 1000000ull, 999999999989ull, 1000000000000ull}) {
        find_printed_lines(lines, printed);
        for (uint32_t seed = 0; seed < seed_count; seed += 251)
            ASSERT_EQ(printed[seed], taken_last_from_the_end(static_cast<uint16_t>(seed), lines))
                << lines << " lines, seed " << seed;
    }
}

} // namespace

namespace {

// Every seed takes a line among any lines_within_which_every_seed_takes_one()
// in a row: from n lines, none prints a line before n - that + 1, and the
// bound is the widest gap, so some seed comes within a line of it.
TEST(lines_within_which_every_seed_takes_one, bounds_the_line_any_seed_prints)
{
    static uint64_t printed[seed_count];
    const uint64_t window = lines_within_which_every_seed_takes_one();
    EXPECT_GT(window, uint64_t{32767});
    uint64_t widest = 0;
    for (uint64_t lines : {window, window + 1, 2 * window, uint64_t{1000000}, uint64_t{123456789},
             uint64_t{1000000000000}}) {
        find_printed_lines(lines, printed);
        const uint64_t earliest = *std::min_element(printed, printed + seed_count);
        EXPECT_GE(earliest + window, lines + 1) << lines << " lines";
        widest = std::max(widest, lines - earliest + 1);
    }
    // The gaps seen come near the widest, far above the mean of 32768.
    EXPECT_GT(widest, window / 2);
}

} // namespace

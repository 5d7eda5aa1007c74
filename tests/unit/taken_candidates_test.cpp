// SPDX-License-Identifier: MIT
#include "counting/taken_candidates.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/line_selection.hpp"

using namespace tazbel;

namespace {

// The numbers of the taken candidates among the first count, found by
// judging every candidate.
std::vector<uint64_t> taken_one_by_one(uint16_t seed, uint64_t count)
{
    generator source;
    source.seed(seed);
    std::vector<uint64_t> taken;
    for (uint64_t number = 1; number <= count; ++number)
        if (is_taken(source.draw(), number))
            taken.push_back(number);
    return taken;
}

std::vector<uint64_t> taken_ahead(uint16_t seed, uint64_t count, zero_draw_search search)
{
    taken_candidates ahead(seed, search);
    std::vector<uint64_t> taken;
    for (uint64_t number; (number = ahead.next()) <= count;)
        taken.push_back(number);
    return taken;
}

TEST(taken_candidates, agree_with_judging_every_candidate)
{
    const kernel_set* sets[most_kernel_sets];
    size_t count = runnable_kernel_sets(sets);
    for (size_t s = 0; s < count; ++s) {
        zero_draw_search search = sets[s]->find_zero_draw;
        // 3501 and 7002 refuse nothing but the first draw; 0 starts on a zero
        // draw; 7973 and 30955 draw 1 for candidate 32766, the last one the
        // quotient judges, which takes it where the draw 0 alone would not.
        for (uint16_t seed : {0, 1, 2, 3501, 7002, 7973, 12345, 29969, 30955, 40000, 65535})
            EXPECT_EQ(taken_ahead(seed, 1'000'000, search), taken_one_by_one(seed, 1'000'000))
                << sets[s]->name << " kernels, seed " << seed;
        for (unsigned seed = 0; seed <= 0xFFFF; seed += 997)
            ASSERT_EQ(taken_ahead(static_cast<uint16_t>(seed), 200'000, search),
                taken_one_by_one(static_cast<uint16_t>(seed), 200'000))
                << sets[s]->name << " kernels, seed " << seed;
    }
}

} // namespace

// SPDX-License-Identifier: MIT
#include "chances.hpp"

#include "core/line_selection.hpp"

namespace tazbel::chances {

uint32_t taking_draws(uint64_t line_number)
{
    // A line is taken by the draws below some bound: find the first draw
    // that refuses it.
    uint32_t low = 0, high = draw_count;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (is_taken(static_cast<uint16_t>(middle), line_number))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::vector<long double> printed(uint64_t lines)
{
    std::vector<long double> chances(lines);
    // From the last line back: none_later is the chance that no line after
    // the current one is taken.  Its factors from the second line on lie in
    // [1/2, 1), so even 100,000 of them keep long double's precision.
    long double none_later = 1.0L;
    for (uint64_t k = lines; k >= 1; --k) {
        long double taken = static_cast<long double>(taking_draws(k)) / draw_count;
        chances[k - 1] = taken * none_later;
        none_later *= 1.0L - taken;
    }
    return chances;
}

long double first_half(const std::vector<long double>& printed)
{
    long double sum = 0.0L;
    for (size_t k = 0; k < printed.size() / 2; ++k)
        sum += printed[k];
    return sum;
}

} // namespace tazbel::chances

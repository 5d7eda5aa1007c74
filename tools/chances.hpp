// SPDX-License-Identifier: MIT
// The exact chances of the selection rule: how likely each line of a file is
// to be the one printed, worked out from tazbel::is_taken itself.
#ifndef TAZBEL_TOOLS_CHANCES_HPP
#define TAZBEL_TOOLS_CHANCES_HPP

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace tazbel::chances {

// The number of values a draw can take, 0 to 32767.
constexpr uint32_t draw_count = 32768;

// How many of the draw_count draws take the line with this number.
uint32_t taking_draws(uint64_t line_number);

// The chance that each line of a file of this many lines is printed, the
// first line at index 0.  Line k is printed when it is taken and no later
// line is.
std::vector<long double> printed(uint64_t lines);

// The chance that the printed line is among the first half of the lines
// (the first lines / 2 of them).
long double first_half(const std::vector<long double>& printed);

} // namespace tazbel::chances

#endif

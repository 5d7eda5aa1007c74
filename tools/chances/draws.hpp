// SPDX-License-Identifier: MIT
// What the selection rule asks of a draw, worked out from tazbel::is_taken
// itself: how many draws take a line, and the last line a draw takes.
#ifndef TAZBEL_TOOLS_DRAWS_HPP
#define TAZBEL_TOOLS_DRAWS_HPP

#include <stdint.h>

namespace tazbel::chances {

// The number of values a draw can take, 0 to 32767.
constexpr uint32_t draw_count = 32768;

// How many of the draw_count draws take the line with this number: the
// draws below that count do.
uint32_t taking_draws(uint64_t line_number);

// The last line below the selection limit that this draw takes.  From the
// limit on, only the draw 0 takes a line.
uint64_t last_line_taken_below_limit(uint16_t draw);

} // namespace tazbel::chances

#endif

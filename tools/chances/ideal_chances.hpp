// SPDX-License-Identifier: MIT
// The ideal chances of the selection rule: how likely each line of a file
// would be to be the one printed if every draw were equally likely and
// independent of the others, worked out from tazbel::is_taken itself.  The
// program's own draws are not: one seed fixes all of them, and there are
// 65,536 seeds (printed_lines.hpp counts over them).
//
// Line k is taken by taking_draws(k) of the 32768 draws, and printed when
// it is taken and no later line is.  Lines taken by the same number of
// draws come in runs (every line from 32767 on is taken by the draw 0
// alone, the lines below by ceil(32767 / k) draws), so the chance that no
// line of a range is taken is a product of one power per run: a few
// hundred factors whatever the size of the file, and no table of lines.
#ifndef TAZBEL_TOOLS_IDEAL_CHANCES_HPP
#define TAZBEL_TOOLS_IDEAL_CHANCES_HPP

#include <stdint.h>

#include "printed_lines.hpp"

namespace tazbel::chances {

// The largest file worked out, in lines: a terabyte of one-byte lines.  It
// bounds the width of the printed exponents and keeps the powers' rounding
// far below the digits shown.
constexpr uint64_t most_lines = 1000000000000;

// The last line, up to last, of the run that line_number is in: the lines
// taken by as many draws as it.
uint64_t run_end(uint64_t line_number, uint64_t last);

// A chance as fraction * 2^exponent: the first line of a long file has a
// chance far below the smallest long double of most systems.
struct chance {
    long double fraction = 1.0L; // 0, or from 0.5 up to 1
    int64_t exponent = 0;

    // Its value as a long double, which may round to 0.
    long double value() const;
    chance operator*(chance other) const;
    chance operator/(chance other) const;
};

// The chance that the line with this number is taken, and that it is not.
chance taken(uint64_t line_number);
chance not_taken(uint64_t line_number);

// The chance that no line from first to last is taken (1 for no lines).
chance none_taken(uint64_t first, uint64_t last);

// The chance that line `line` of a file of `lines` lines is printed.
chance printed(uint64_t lines, uint64_t line);

// The chance that the printed line is among the first half of the lines:
// lines 1 to lines / 2, rounded down, so the middle line of an odd count is
// in the second half.  Exactly the chance that no later line is taken.
chance first_half(uint64_t lines);

// The chances that each line of a file is printed, line by line, in
// constant memory.
class each_line {
public:
    explicit each_line(uint64_t lines);
    // The chance of the next line, from line 1 on.
    chance next();

private:
    uint64_t line = 0;
    uint64_t lines;
    chance none_later; // that no line after the current one is taken
};

// A chance in decimal: digits / 10^decimals * 10^exponent, its digits
// from 10^decimals up to 10^(decimals + 1), rounded to the nearest (or 0
// for the chance 0).
struct decimal {
    uint64_t digits;
    int64_t exponent;
};
decimal in_decimal(chance c, int decimals);

// A chance from 0 to 1 in a fixed number of decimals, rounded to the
// nearest and a half to even, from its value as a double: 4962 for 0.4962.
uint64_t in_fixed_decimals(const chance& c, int decimals);

} // namespace tazbel::chances

#endif

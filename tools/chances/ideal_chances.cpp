// SPDX-License-Identifier: MIT
#include "ideal_chances.hpp"

#include <math.h>

namespace tazbel::chances {

namespace {

chance normalised(long double value, int64_t exponent)
{
    chance c;
    if (value == 0.0L) {
        c.fraction = 0.0L;
        c.exponent = 0;
        return c;
    }
    int shift = 0;
    c.fraction = frexpl(value, &shift);
    c.exponent = exponent + shift;
    return c;
}

chance exact(long double value)
{
    return normalised(value, 0);
}

// base^count by squaring: about 2 log2(count) products, each rounded once.
chance power(chance base, uint64_t count)
{
    chance result;
    while (count > 0) {
        if (count & 1)
            result = result * base;
        base = base * base;
        count >>= 1;
    }
    return result;
}

} // namespace

uint64_t run_end(uint64_t line_number, uint64_t last)
{
    // Later lines are taken by no more draws than earlier ones: find the
    // last line taken by as many as line_number.
    const uint32_t draws = taking_draws(line_number);
    uint64_t low = line_number, high = last;
    while (low < high) {
        uint64_t middle = low + (high - low + 1) / 2;
        if (taking_draws(middle) == draws)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

long double chance::value() const
{
    return ldexpl(fraction, static_cast<int>(exponent));
}

chance chance::operator*(chance other) const
{
    return normalised(fraction * other.fraction, exponent + other.exponent);
}

chance chance::operator/(chance other) const
{
    return normalised(fraction / other.fraction, exponent - other.exponent);
}

chance taken(uint64_t line_number)
{
    return exact(static_cast<long double>(taking_draws(line_number)) / draw_count);
}

chance not_taken(uint64_t line_number)
{
    return exact(static_cast<long double>(draw_count - taking_draws(line_number)) / draw_count);
}

chance none_taken(uint64_t first, uint64_t last)
{
    chance none;
    for (uint64_t line = first; line <= last && line != 0;) {
        uint64_t end = run_end(line, last);
        none = none * power(not_taken(line), end - line + 1);
        if (none.fraction == 0.0L || end == last)
            break;
        line = end + 1;
    }
    return none;
}

chance printed(uint64_t lines, uint64_t line)
{
    if (line < 1 || line > lines)
        return exact(0.0L);
    return taken(line) * none_taken(line + 1, lines);
}

chance first_half(uint64_t lines)
{
    return none_taken(lines / 2 + 1, lines);
}

each_line::each_line(uint64_t lines)
    : lines(lines)
    , none_later(none_taken(2, lines))
{
}

chance each_line::next()
{
    ++line;
    if (line > lines)
        return exact(0.0L);
    // Line 1 is always taken, and every later line is refused by at least
    // half the draws: the division is by 1/2 or more.
    if (line > 1)
        none_later = none_later / not_taken(line);
    return taken(line) * none_later;
}

decimal in_decimal(chance c, int decimals)
{
    if (c.fraction == 0.0L)
        return {0, 0};
    long double logarithm
        = log10l(c.fraction) + static_cast<long double>(c.exponent) * log10l(2.0L);
    long double exponent = floorl(logarithm);
    long double scale = powl(10.0L, decimals);
    auto digits = static_cast<uint64_t>(roundl(powl(10.0L, logarithm - exponent) * scale));
    const auto most = static_cast<uint64_t>(scale) * 10;
    if (digits >= most) { // 9.9996 rounds up to 10.000: 1.000 and one more
        digits /= 10;
        exponent += 1.0L;
    }
    return {digits, static_cast<int64_t>(exponent)};
}

uint64_t in_fixed_decimals(const chance& c, int decimals)
{
    // The double's exact value, mantissa * 2^shift, times 10^decimals: the
    // mantissa has 53 bits, so times 5^decimals it fits in 64 bits while
    // decimals is at most 4; the 2^decimals goes into the shift.
    int shift = 0;
    const double fraction = frexp(static_cast<double>(c.value()), &shift);
    auto mantissa = static_cast<uint64_t>(ldexp(fraction, 53));
    shift -= 53;
    uint64_t fives = 1;
    for (int i = 0; i < decimals; ++i)
        fives *= 5;
    const uint64_t scaled = mantissa * fives;
    shift += decimals;
    if (shift >= 0)
        return scaled << shift;
    if (shift <= -64)
        return 0;
    const uint64_t whole = scaled >> -shift;
    const uint64_t rest = scaled & ((uint64_t{1} << -shift) - 1);
    const uint64_t half = uint64_t{1} << (-shift - 1);
    return whole + (rest > half || (rest == half && (whole & 1) != 0));
}

} // namespace tazbel::chances

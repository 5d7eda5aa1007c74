// SPDX-License-Identifier: MIT
#include "output.hpp"

#include <string.h>

#include "core/diagnostic.hpp"

namespace tazbel::chances {

namespace {

// The longest number, 2^64 - 1, has 20 digits.
constexpr size_t longest_number = 20;

// Writes the digits of value, at least `least` of them, ending at end;
// returns where they start.
char* digits_before(char* end, uint64_t value, size_t least = 1)
{
    size_t count = 0;
    do {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
        ++count;
    } while (value != 0 || count < least);
    return end;
}

} // namespace

void report_error(platform& system, const char* subject, const char* reason)
{
    // Long enough for any reason a system gives and a file's name.
    char line[1024];
    write_diagnostic(system, line, sizeof line, "tazbel-chances", subject, reason);
}

size_t digits_of(uint64_t value)
{
    size_t count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

void output::text(const char* text)
{
    writer.write(text);
}

void output::text(const char* text, size_t width)
{
    for (size_t length = strlen(text); length < width; ++length)
        writer.write(" ", 1);
    output::text(text);
}

void output::number(uint64_t value, size_t width)
{
    char digits[longest_number + 1] = {};
    text(digits_before(digits + longest_number, value), width);
}

void output::fraction(uint64_t part, uint64_t whole, int decimals, size_t width)
{
    uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Rounded to the nearest, a half up: part * scale stays far below 2^64
    // for the counts of seeds this is given.
    uint64_t scaled = (part * scale * 2 + whole) / (whole * 2);
    char digits[2 * longest_number + 2] = {};
    char* end = digits + sizeof digits - 1;
    char* start = digits_before(end, scaled % scale, static_cast<size_t>(decimals));
    *--start = '.';
    start = digits_before(start, scaled / scale);
    output::text(start, width);
}

} // namespace tazbel::chances

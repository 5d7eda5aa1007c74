// SPDX-License-Identifier: MIT
#include "chance_tables.hpp"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "ideal_chances.hpp"
#include "printed_lines.hpp"
#include "seed_counts.hpp"

namespace tazbel::chances {

namespace {

// The real figures' columns after the line count, and what each holds.
enum column { half, first, last, unprinted, most, least };
const char* const real_columns[]
    = {"first half", "first line", "last line", "unprinted", "most printed", "least printed"};
constexpr int share_decimals = 4; // 0.4922
constexpr size_t seeds_digits = 5; // up to 65536
constexpr int listed_share_decimals = 7; // one seed is 0.0000153
// An ideal chance goes down to about 10^-13254000 for the largest file.
constexpr size_t chance_width = 15;

size_t at_least(size_t width, size_t least)
{
    return width < least ? least : width;
}

// The line each seed prints, for the row or the listing at hand.
uint64_t printed_by_seed[seed_count];

// A line and, in brackets, the seeds that print it: 545 (239).
void line_and_seeds(output& out, line_seeds figure, size_t width)
{
    char seeds[16];
    snprintf(seeds, sizeof seeds, " (%u)", static_cast<unsigned>(figure.seeds));
    size_t length = digits_of(figure.line) + strlen(seeds);
    for (; length < width; ++length)
        out.text(" ");
    out.number(figure.line);
    out.text(seeds);
}

// An ideal chance in a column of chance_width: 1.234e-05, down to
// 1.234e-13254000.
void ideal_chance(output& out, const chance& c)
{
    decimal d = in_decimal(c, 3);
    char text[32];
    snprintf(text, sizeof text, "%.3fe%c%02lld", d.mantissa, d.exponent < 0 ? '-' : '+',
        static_cast<long long>(d.exponent < 0 ? -d.exponent : d.exponent));
    out.text("  ");
    out.text(text, chance_width);
}

// An ideal share of the runs: 0.4962 while it shows in four decimals (or
// is 0), else as the other chances.
void ideal_share(output& out, const chance& c)
{
    long double value = c.value();
    if (value >= 0.00005L || c.fraction == 0.0L) {
        char text[32];
        snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
        out.text("  ");
        out.text(text, chance_width);
    } else {
        ideal_chance(out, c);
    }
}

} // namespace

count_table::count_table(output& out, figures kind, uint64_t largest_lines)
    : out(out)
    , kind(kind)
    , lines_width(at_least(digits_of(largest_lines), strlen("lines")))
{
    const size_t share = share_decimals + 2, seeds = seeds_digits;
    // A line and its seeds in brackets: 545 (239).
    const size_t line_seeds = digits_of(largest_lines) + seeds_digits + 3;
    const size_t contents[]
        = {share, seeds, seeds, digits_of(largest_lines), line_seeds, line_seeds};
    for (int c = half; c <= least; ++c)
        widths[c] = at_least(contents[c], strlen(real_columns[c]));
}

void count_table::header()
{
    out.text("lines", lines_width);
    if (kind == figures::ideal) {
        for (const char* name : {"first half", "first line", "last line"}) {
            out.text("  ");
            out.text(name, chance_width);
        }
    } else {
        for (int c = half; c <= least; ++c) {
            out.text("  ");
            out.text(real_columns[c], widths[c]);
        }
    }
    out.text("\n");
}

void count_table::row(uint64_t lines)
{
    out.number(lines, lines_width);
    if (kind == figures::ideal) {
        ideal_share(out, first_half(lines));
        ideal_chance(out, printed(lines, 1));
        ideal_chance(out, printed(lines, lines));
        out.text("\n");
        return;
    }
    find_printed_lines(lines, printed_by_seed);
    seed_counts counts = count_seeds(lines, printed_by_seed);
    out.text("  ");
    out.fraction(counts.first_half, seed_count, share_decimals, widths[half]);
    out.text("  ");
    out.number(counts.first_line, widths[first]);
    out.text("  ");
    out.number(counts.last_line, widths[last]);
    out.text("  ");
    out.number(counts.unprinted, widths[unprinted]);
    out.text("  ");
    line_and_seeds(out, counts.most, widths[most]);
    out.text("  ");
    line_and_seeds(out, counts.least, widths[least]);
    out.text("\n");
}

void count_table::legend()
{
    if (kind == figures::ideal) {
        out.text("Ideal figures, taking every draw to be equally likely: tazbel's draws are not,\n"
                 "one seed fixes them all (the real figures are without --ideal).\n"
                 "first half: lines 1 to n/2 of n, n/2 rounded down (for odd n the middle line "
                 "is in the second half)\n");
        return;
    }
    out.text("Counted over the 65536 seeds, each as likely as any other.  first half: the share\n"
             "of seeds that print one of lines 1 to n/2, n/2 rounded down.  first line, last\n"
             "line: the seeds that print it, of a fair share of 65536/n.  unprinted: the lines\n"
             "no seed prints.  most and least printed: the line, and its seeds in brackets.\n");
}

void list_every_line(output& out, figures kind, uint64_t lines)
{
    const size_t line_width = at_least(digits_of(lines), 4);
    out.text("line", line_width);
    if (kind == figures::ideal) {
        out.text("  ");
        out.text("draws", chance_width);
        out.text("  ");
        out.text("printed", chance_width);
        out.text("\n");
        each_line chances(lines);
        for (uint64_t k = 1; k <= lines && !out.failed(); ++k) {
            out.number(k, line_width);
            out.text("  ");
            out.number(taking_draws(k), chance_width);
            ideal_chance(out, chances.next());
            out.text("\n");
        }
        return;
    }
    out.text("  ");
    out.text("seeds", seeds_digits);
    out.text("  ");
    out.text("share", listed_share_decimals + 2);
    out.text("\n");
    find_printed_lines(lines, printed_by_seed);
    std::sort(printed_by_seed, printed_by_seed + seed_count);
    seeds_by_line seeds(printed_by_seed);
    // A failed write ends the listing there: the rest would fail alike.
    for (uint64_t k = 1; k <= lines && !out.failed(); ++k) {
        uint32_t count = seeds.seeds_of(k);
        out.number(k, line_width);
        out.text("  ");
        out.number(count, seeds_digits);
        out.text("  ");
        out.fraction(count, seed_count, listed_share_decimals, listed_share_decimals + 2);
        out.text("\n");
    }
}

} // namespace tazbel::chances

// SPDX-License-Identifier: MIT
#include "chance_tables.hpp"

#include <string.h>

#include <algorithm>

namespace tazbel::chances {

namespace {

// The real figures' columns after the line count, and what each holds.
enum column { half, first, last, unprinted, most, least };
// Indexed by column, so the names must stand in the enum's order; the constructor and header walk
// both together from half to least.
const char* const real_columns[]
    = {"first half", "first line", "last line", "unprinted", "most printed", "least printed"};
constexpr int share_decimals = 4; // 0.4922
constexpr size_t seeds_digits = 5; // up to 65536
constexpr int listed_share_decimals = 7; // one seed is 0.0000153
// An ideal chance: 1.234e-05, down to 1.234e-13254000 for the largest file.
constexpr int chance_decimals = 3;
// The smallest chance named above sets the width: 1.234 takes 5 characters, e- takes 2 and
// 13254000 takes 8, which makes 15.
constexpr size_t chance_width = 15;
// The listing looks at the clock for its progress line every this many
// lines.
constexpr uint64_t lines_between_looks = 4096;

size_t at_least(size_t width, size_t least)
{
    return width < least ? least : width;
}

// A line and, in brackets, the seeds that print it: 545 (239).
void line_and_seeds(output& out, line_seeds figure, size_t width)
{
    // The 3 is the space and the two brackets: 545 (239) takes 3 + 3 + 3 = 9 characters, so a
    // width of 12 puts three spaces before it. A figure wider than the column is written whole.
    size_t length = digits_of(figure.line) + digits_of(figure.seeds) + 3;
    for (; length < width; ++length)
        out.text(" ");
    out.number(figure.line);
    out.text(" (");
    out.number(figure.seeds);
    out.text(")");
}

void ideal_chance(output& out, const chance& c)
{
    decimal d = in_decimal(c, chance_decimals);
    out.text("  ");
    out.scientific(d.digits, chance_decimals, d.exponent, chance_width);
}

// An ideal share of the runs: 0.4962 while it shows in four decimals (or
// is 0), else as the other chances.
void ideal_share(output& out, const chance& c)
{
    // 0.00005 is half of the last decimal shown, so a smaller chance would come out as 0.0000 and
    // look like none at all. A true zero, as for the empty first half of a one-line file, is told
    // by its fraction and keeps the fixed form.
    if (c.value() >= 0.00005L || c.fraction == 0.0L) {
        out.text("  ");
        out.decimal(in_fixed_decimals(c, share_decimals), share_decimals, chance_width);
    } else {
        ideal_chance(out, c);
    }
}

} // namespace

ideal_figures ideal_figures_of(uint64_t lines)
{
    return {first_half(lines), printed(lines, 1), printed(lines, lines)};
}

// The caller lends the array. It is filled with the line each seed prints and left sorted, so
// afterwards an index no longer stands for a seed.
seed_counts real_figures_of(uint64_t lines, uint64_t (&printed)[seed_count])
{
    find_printed_lines(lines, printed);
    return count_seeds(lines, printed);
}

// The widths are fixed here, before anything is printed, so largest_lines must be the largest
// count that row will get; a longer one would not fit its column.
count_table::count_table(output& out, figures kind, uint64_t largest_lines)
    : out(out)
    , kind(kind)
    , lines_width(at_least(digits_of(largest_lines), strlen("lines")))
{
    // A share is a digit, a point and its decimals: 0.4922 takes 4 + 2 = 6 characters.
    const size_t share = share_decimals + 2, seeds = seeds_digits;
    // A line and its seeds in brackets: 545 (239).
    const size_t line_seeds = digits_of(largest_lines) + seeds_digits + 3;
    // In the order of the enum. The unprinted lines cannot outnumber the lines, so they need no
    // more digits. With a largest count of 100000, the last two columns need 6 + 5 + 3 = 14
    // characters, more than their names, while first half needs 6 and gets its name's 10.
    const size_t contents[]
        = {share, seeds, seeds, digits_of(largest_lines), line_seeds, line_seeds};
    for (int c = half; c <= least; ++c)
        widths[c] = at_least(contents[c], strlen(real_columns[c]));
}

void count_table::header()
{
    out.text("lines", lines_width);
    if (kind == figures::ideal) {
        // These columns all take chance_width, as ideal_share and ideal_chance do; widths serves
        // the real figures alone.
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

// Lines up only in a table made with figures::ideal: the argument's type picks the overload, and
// kind is not looked at.
void count_table::row(uint64_t lines, const ideal_figures& chances)
{
    out.number(lines, lines_width);
    ideal_share(out, chances.first_half);
    ideal_chance(out, chances.first_line);
    ideal_chance(out, chances.last_line);
    out.text("\n");
}

void count_table::row(uint64_t lines, const seed_counts& counts)
{
    out.number(lines, lines_width);
    out.text("  ");
    // If 32256 of the 65536 seeds print a line of the first half, the share is 0.4921875, shown as
    // 0.4922.
    out.decimal(rounded_fraction(counts.first_half, seed_count, share_decimals), share_decimals,
        widths[half]);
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
        out.text("Ideal figures: they take every draw to be equally likely, but tazbel's are\n"
                 "not, since one seed fixes them all (without --ideal: the real figures).\n"
                 "first half: the chance that one of lines 1 to n/2 is printed, n/2 rounded\n"
                 "down, so that for an odd n the middle line is in the second half.  first\n"
                 "line, last line: the chance that that line is printed.\n");
        return;
    }
    out.text("Counted over the 65536 seeds, each as likely as any other.  first half: the\n"
             "share of the seeds that print one of lines 1 to n/2, n/2 rounded down.  first\n"
             "line, last line: how many seeds print that line; each line's fair share would\n"
             "be 65536/n seeds.  unprinted: how many lines no seed prints.  most printed,\n"
             "least printed: the line that the most (the fewest) seeds print, and in\n"
             "brackets how many.\n");
}

void list_every_line(output& out, progress_line& progress, figures kind, uint64_t lines)
{
    const size_t line_width = at_least(digits_of(lines), 4);
    out.text("line", line_width);
    progress.start(lines, "lines listed");
    // A failed write ends the listing there: the rest would fail alike.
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
            if (k % lines_between_looks == 0)
                progress.advance(k);
        }
        progress.stop();
        return;
    }
    out.text("  ");
    out.text("seeds", seeds_digits);
    out.text("  ");
    out.text("share", listed_share_decimals + 2);
    out.text("\n");
    // Static, to keep 65536 entries of 8 bytes, 512 KiB, off the stack. All calls share it, so two
    // must not run at once.
    static uint64_t printed_by_seed[seed_count];
    find_printed_lines(lines, printed_by_seed);
    // Brings the seeds that print the same line together, in the rising order in which the loop
    // asks for lines.
    std::sort(printed_by_seed, printed_by_seed + seed_count);
    seeds_by_line seeds(printed_by_seed);
    for (uint64_t k = 1; k <= lines && !out.failed(); ++k) {
        uint32_t count = seeds.seeds_of(k);
        out.number(k, line_width);
        out.text("  ");
        out.number(count, seeds_digits);
        out.text("  ");
        out.decimal(rounded_fraction(count, seed_count, listed_share_decimals),
            listed_share_decimals, listed_share_decimals + 2);
        out.text("\n");
        if (k % lines_between_looks == 0)
            progress.advance(k);
    }
    // Reached after a failed write too, so the progress line is stopped either way.
    progress.stop();
}

} // namespace tazbel::chances

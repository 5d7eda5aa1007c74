// SPDX-License-Identifier: MIT
// tazbel-chances: the exact chances that tazbel prints each line of a file.
//
//   tazbel-chances [lines ...]   one row per file size: the chance that the
//                                printed line is in the first half, and the
//                                chances of the first and the last line
//   tazbel-chances -e lines      the chance of every line of one file
//
// Usage errors end with status 2, a failed write with status 1, as tazbel's.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ideal_chances.hpp"

namespace {

using tazbel::chances::chance;

const char program[] = "tazbel-chances";

const uint64_t sizes_shown_by_default[] = {10, 100, 1000, 10000, 32767, 100000};

// Every column is as wide as its widest value for the largest file: a line
// count of 13 digits, and chances down to about 10^-13254000.
constexpr int count_width = 13;
constexpr int chance_width = 15;

const char help[] = "usage: tazbel-chances [lines ...]\n"
                    "       tazbel-chances -e lines\n"
                    "\n"
                    "The exact chances that tazbel prints each line of a file of that many\n"
                    "lines, taking every draw of its generator to be equally likely.\n"
                    "\n"
                    "With line counts (by default 10 100 1000 10000 32767 100000), one row\n"
                    "each: the chance that the printed line is in the first half (lines 1\n"
                    "to n/2, rounded down), and the chances of the first and the last line.\n"
                    "With -e, every line of one file: the draws that take it, of 32768,\n"
                    "and its chance.  Line counts run from 1 to 1000000000000.\n"
                    "\n"
                    "  -e lines   the chance of every line of a file of that many lines\n"
                    "  --help     this text\n"
                    "  --version  the version\n";

int usage_error(const char* what, const char* argument)
{
    fprintf(stderr, "%s: %s%s\nTry '%s --help' for more information.\n", program, argument, what,
        program);
    return 2;
}

bool parse_lines(const char* text, uint64_t& lines)
{
    char* end;
    errno = 0;
    unsigned long long value = strtoull(text, &end, 10);
    if (*text < '0' || *text > '9' || *end != '\0' || errno != 0 || value < 1
        || value > tazbel::chances::most_lines)
        return false;
    lines = value;
    return true;
}

// A chance in a column of chance_width: 1.234e-05, down to 1.234e-13254000.
void print_chance(chance c)
{
    tazbel::chances::decimal d = tazbel::chances::in_decimal(c, 3);
    char text[32];
    snprintf(text, sizeof text, "%.3fe%c%02lld", d.mantissa, d.exponent < 0 ? '-' : '+',
        static_cast<long long>(d.exponent < 0 ? -d.exponent : d.exponent));
    printf("  %*s", chance_width, text);
}

// A share of the runs: 0.4962 while it shows in four decimals (or is 0),
// else as the other chances.
void print_share(chance c)
{
    long double value = c.value();
    if (value >= 0.00005L || c.fraction == 0.0L)
        printf("  %*.4f", chance_width, static_cast<double>(value));
    else
        print_chance(c);
}

void print_summary(uint64_t lines)
{
    printf("%*llu", count_width, static_cast<unsigned long long>(lines));
    print_share(tazbel::chances::first_half(lines));
    print_chance(tazbel::chances::printed(lines, 1));
    print_chance(tazbel::chances::printed(lines, lines));
    printf("\n");
}

void print_each(uint64_t lines)
{
    printf("%*s  %*s  %*s\n", count_width, "line", chance_width, "draws", chance_width, "printed");
    tazbel::chances::each_line chances(lines);
    // A failed write ends the table there: the rest would fail alike.
    for (uint64_t k = 1; k <= lines && !ferror(stdout); ++k) {
        printf("%*llu  %*u", count_width, static_cast<unsigned long long>(k), chance_width,
            tazbel::chances::taking_draws(k));
        print_chance(chances.next());
        printf("\n");
    }
}

// Standard output must reach its file: a full disk or a closed output is
// an error, as in tazbel.
int finished()
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        int error = errno;
        fprintf(stderr, "%s: write error: %s\n", program, strerror(error ? error : EIO));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    uint64_t lines;
    const char* first = argc > 1 ? argv[1] : "";
    if (strcmp(first, "--help") == 0 || strcmp(first, "-h") == 0) {
        fputs(help, stdout);
        return finished();
    }
    if (strcmp(first, "--version") == 0) {
        printf("%s %s\n", program, TAZBEL_VERSION);
        return finished();
    }
    if (strcmp(first, "-e") == 0) {
        if (argc != 3)
            return usage_error("-e takes one line count", "");
        if (!parse_lines(argv[2], lines))
            return usage_error(": not a line count from 1 to 1000000000000", argv[2]);
        print_each(lines);
        return finished();
    }

    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            return usage_error(": no such option", argv[i]);
        if (!parse_lines(argv[i], lines))
            return usage_error(": not a line count from 1 to 1000000000000", argv[i]);
    }
    printf("%*s  %*s  %*s  %*s\n", count_width, "lines", chance_width, "first half", chance_width,
        "first line", chance_width, "last line");
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            parse_lines(argv[i], lines);
            print_summary(lines);
        }
    } else {
        for (uint64_t size : sizes_shown_by_default)
            print_summary(size);
    }
    printf("first half: lines 1 to n/2 of n, n/2 rounded down (for odd n the middle line is in "
           "the second half)\n");
    return finished();
}

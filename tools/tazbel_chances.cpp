// SPDX-License-Identifier: MIT
// tazbel-chances: the exact chances that tazbel prints each line of a file.
//
//   tazbel-chances [lines ...]   one row per file size: the chance that the
//                                printed line is in the first half, and the
//                                chances of the first and the last line
//   tazbel-chances -e lines      the chance of every line of one file
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "chances.hpp"

namespace {

const std::vector<uint64_t> sizes_shown_by_default = {10, 100, 1000, 10000, 32767, 100000};

// The largest file size worked out: the chances take 16 bytes a line.
constexpr uint64_t most_lines = 100000000;

bool parse_lines(const char* text, uint64_t& lines)
{
    char* end;
    errno = 0;
    unsigned long long value = strtoull(text, &end, 10);
    if (*text < '1' || *text > '9' || *end != '\0' || errno != 0 || value > most_lines) {
        fprintf(stderr, "tazbel-chances: %s: not a line count from 1 to %llu\n", text,
            static_cast<unsigned long long>(most_lines));
        return false;
    }
    lines = value;
    return true;
}

void print_summary(uint64_t lines)
{
    auto printed = tazbel::chances::printed(lines);
    printf("%9llu  %10.4Lf  %10.3Le  %10.3Le\n", static_cast<unsigned long long>(lines),
        tazbel::chances::first_half(printed), printed.front(), printed.back());
}

void print_each(uint64_t lines)
{
    auto printed = tazbel::chances::printed(lines);
    printf("%9s  %10s  %12s\n", "line", "draws", "printed");
    for (uint64_t k = 1; k <= lines; ++k)
        printf("%9llu  %10u  %12.6Le\n", static_cast<unsigned long long>(k),
            tazbel::chances::taking_draws(k), printed[k - 1]);
}

int usage()
{
    fprintf(stderr,
        "usage: tazbel-chances [lines ...]\n"
        "       tazbel-chances -e lines\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    uint64_t lines;
    if (argc > 1 && strcmp(argv[1], "-e") == 0) {
        if (argc != 3)
            return usage();
        if (!parse_lines(argv[2], lines))
            return 2;
        print_each(lines);
        return 0;
    }

    std::vector<uint64_t> sizes = sizes_shown_by_default;
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i) {
            if (!parse_lines(argv[i], lines))
                return 2;
            sizes.push_back(lines);
        }
    }
    printf("%9s  %10s  %10s  %10s\n", "lines", "first half", "first line", "last line");
    for (uint64_t size : sizes)
        print_summary(size);
    return 0;
}

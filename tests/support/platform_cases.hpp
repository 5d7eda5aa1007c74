// SPDX-License-Identifier: MIT
// Data files that every platform's program must print the same bytes for,
// given the same seed: the Linux, Windows and DOS process tests each run
// their program on them and compare with the reference model (or, for DOS,
// whose seed comes from its own clock, with the core on the host).
#ifndef TAZBEL_TESTS_PLATFORM_CASES_HPP
#define TAZBEL_TESTS_PLATFORM_CASES_HPP

#include <stdint.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/line_selection.hpp"
#include "reference_model.hpp"
#include "test_text.hpp"

namespace tazbel::testing {

struct platform_file {
    const char* name;
    std::string data;
};

inline std::vector<platform_file> platform_files()
{
    std::string long_lines;
    for (int k = 1; k <= 12; ++k)
        long_lines += std::string(static_cast<size_t>(k) * 131, static_cast<char>('a' + k)) + "\n";
    std::string early_mark = numbered_lines(120);
    early_mark[100] = '\x1A'; // the rest of the first block is dropped
    std::string nuls;
    for (int k = 1; k <= 40; ++k)
        nuls += "line " + std::to_string(k) + std::string("\0 rest\n", 7);
    return {
        {"fifty LF lines", numbered_lines(50)},
        {"fifty CR LF lines and a mark", numbered_lines(50, "\r\n") + "\x1A"},
        {"a thousand lines, many blocks", numbered_lines(1000, "\r\n")},
        {"long lines in pieces of 499 bytes", long_lines},
        {"a mark in the first block", early_mark},
        {"NUL ends the printed line", nuls},
        {"bytes above 0x7F", "\xFF\xFE\n\x80\r\n\xE9t\xE9\n"},
    };
}

// Seeds that take the first, a middle and a late line of these files.
constexpr uint16_t platform_seeds[] = {0, 1, 7002, 12345, 65535};

// Runs a program on every one of these files with every seed, through
// run(data, seed), which returns what it printed and its exit status, and
// compares with the reference model.
template <typename program> void expect_what_every_platform_prints(program run)
{
    for (const auto& file : platform_files())
        for (uint16_t seed : platform_seeds) {
            run_case c;
            c.data = file.data;
            c.seed = seed;
            std::pair<std::string, int> printed = run(file.data, seed);
            EXPECT_EQ(printed.first, reference_run(c).output) << file.name << ", seed " << seed;
            EXPECT_EQ(printed.second, 0) << file.name << ", seed " << seed;
        }
}

// One run of the program as built, its seed from the system.
struct system_seeded_run {
    std::string output;
    int status;
    bool clock_known; // the clock showed one second all through the run
    uint32_t clock; // that second
    uint16_t process; // the low bits of the process's number
};

// Runs the program as built, through run() on a file of many lines, and
// compares each run with the line that the second it ran in and its
// process number choose, which shows that it reads both.  Runs that cross
// a second do not count.
template <typename program> void expect_the_seed_from_the_clock_and_the_process(program run)
{
    run_case c;
    c.data = numbered_lines(1000, "\n");
    int checked = 0;
    for (int attempt = 0; attempt < 20 && checked < 5; ++attempt) {
        system_seeded_run result = run(c.data);
        if (!result.clock_known)
            continue;
        c.seed = tazbel::seed_from(result.clock, result.process);
        EXPECT_EQ(result.output, reference_run(c).output) << "seed " << c.seed;
        EXPECT_EQ(result.status, 0);
        ++checked;
    }
    EXPECT_EQ(checked, 5) << "too many runs crossed a second";
}

// Files with one line to print, or none, whatever the seed.
struct file_with_one_choice {
    const char* name;
    std::string data;
    std::string output;
};

inline std::vector<file_with_one_choice> files_with_one_choice()
{
    return {
        {"empty file", "", ""},
        {"one line", "a\n", "a\r\n"},
        {"one line, DOS text with a mark", "a\r\n\x1A", "a\r\n"},
        // A C runtime's text mode would stop at the mark, or double the CR.
        {"a mark as first byte",
            "\x1A"
            "a\n",
            ""},
        {"last line without LF", "a", "a"},
    };
}

// What one run wrote and how it ended.
struct printed_run {
    std::string output;
    std::string errors;
    int status;
};

// Runs a program through run(data) on each of those files, and compares
// what it wrote with their one choice.
template <typename program> void expect_the_one_choice_of_each_file(program run)
{
    for (const auto& c : files_with_one_choice()) {
        printed_run result = run(c.data);
        EXPECT_EQ(result.output, c.output) << c.name;
        EXPECT_EQ(result.errors, "") << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
    }
}

} // namespace tazbel::testing

#endif

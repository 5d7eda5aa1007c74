// SPDX-License-Identifier: MIT
#include "core/tazbel.hpp"

#include <gtest/gtest.h>

#include <errno.h>
#include <string.h>

#include <string>

#include "memory_platform.hpp"
#include "pass_runs.hpp"
#include "test_text.hpp"

using namespace tazbel;
using tazbel::testing::both_passes;
using tazbel::testing::memory_platform;
using tazbel::testing::named_pass;
using tazbel::testing::numbered_lines;
using tazbel::testing::repeat;

namespace {

// Every whole run on each pass.
class run_with : public ::testing::TestWithParam<named_pass> {
protected:
    // The qualified name is needed: a plain run here would find this member and hide the program's
    // function. The platform goes by reference, so a test can inspect what the run left in it.
    int run(memory_platform& system) { return tazbel::run(system, GetParam().pass); }
};

// The pass's name becomes the suffix of each test name, so a failure tells which pass it came
// from. GoogleTest wants these names unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(each_pass, run_with, ::testing::ValuesIn(both_passes),
    [](const ::testing::TestParamInfo<named_pass>& info) { return std::string(info.param.name); });

TEST_P(run_with, prints_the_chosen_line_with_dos_line_ends)
{
    // Lines longer than 499 bytes are judged in pieces. Under seed 1 the second candidate is taken
    // and the third refused, so 499 bytes and LF print the lone LF, while 998 bytes and LF print
    // the second piece, without a line end.
    struct {
        const char* name;
        uint16_t seed;
        // A std::string can hold a NUL, but only if built with an explicit length, as the 6 in the
        // NUL case. The mark's literal is split because "\x1Aa" would be read as one longer hex
        // escape.
        std::string data;
        std::string output;
    } cases[] = {
        {"empty file", 1, "", ""},
        {"one letter", 1, "a\n", "a\r\n"},
        {"first draw refuses, first line still taken", 3501, "a\n", "a\r\n"},
        {"ten lines, only the first taken", 7002, numbered_lines(10), "line 1\r\n"},
        {"five lines, seed 1", 1, numbered_lines(5), "line 4\r\n"},
        {"five lines, seed 12345", 12345, numbered_lines(5), "line 3\r\n"},
        {"draw equal to the quotient is refused", 29969, numbered_lines(7), "line 6\r\n"},
        {"CR LF file", 1, numbered_lines(5, "\r\n"), "line 4\r\n"},
        {"last line without LF", 1, "1\n2\n3\n4", "4"},
        {"499 bytes and LF: the LF alone is a line", 1, repeat('x', 499) + "\n", "\r\n"},
        {"998 bytes and LF: pieces of 499", 1, repeat('x', 998) + "\n", repeat('x', 499)},
        {"NUL ends the printed line", 1, std::string("ab\0cd\n", 6), "ab"},
        {"0xFF is ordinary", 1, "\xFF\n", "\xFF\r\n"},
        {"mark as first byte", 1,
            "\x1A"
            "a\n",
            ""},
        {"mark after the last line", 1, numbered_lines(5) + "\x1A", "line 4\r\n"},
    };
    for (const auto& c : cases) {
        auto system = memory_platform::seeded(c.seed, c.data);
        EXPECT_EQ(run(system), 0) << c.name;
        EXPECT_EQ(system.output, c.output) << c.name;
        EXPECT_EQ(system.errors, "") << c.name;
        // The name is checked for the empty file too: it is opened like any other.
        EXPECT_EQ(system.opened_name, "tazbel.dat") << c.name;
    }
}

TEST_P(run_with, seeds_from_both_halves_of_the_clock_and_the_process_number)
{
    // The seed is not visible from outside, so it is compared through the line it picks out of
    // fifty.
    std::string data = numbered_lines(50);
    auto expected = memory_platform::seeded(12345, data);
    run(expected);
    // Built without the seeding helper, so that both halves of the clock and the process number
    // each carry a nonzero part of the sum.
    memory_platform system(data);
    system.clock = 0x1000'2000; // 0x1000 + 0x2000 + 0x0039 = 12345
    system.process = 12345 - 0x3000;
    run(system);
    EXPECT_EQ(system.output, expected.output);
}

TEST_P(run_with, cr_lf_and_lf_files_choose_the_same_line)
{
    for (uint16_t seed = 0; seed < 300; ++seed) {
        auto unix_file = memory_platform::seeded(seed, numbered_lines(40));
        auto dos_file = memory_platform::seeded(seed, numbered_lines(40, "\r\n"));
        run(unix_file);
        run(dos_file);
        // Equal output means that a CR neither adds a candidate nor comes out doubled before the
        // LF.
        ASSERT_EQ(dos_file.output, unix_file.output) << "seed " << seed;
    }
}

TEST_P(run_with, every_run_starts_with_nothing_chosen)
{
    auto first = memory_platform::seeded(1, "a\n");
    run(first);
    // An empty file with the same seed has no line to take, so a choice kept from the first run
    // would show up as "a".
    auto second = memory_platform::seeded(1, "");
    EXPECT_EQ(run(second), 0);
    EXPECT_EQ(second.output, "");
}

TEST_P(run_with, reads_a_large_file_once_in_order)
{
    std::string data = numbered_lines(100000);
    auto system = memory_platform::seeded(4242, data);
    system.largest_read = 4093; // a pipe's uneven reads
    EXPECT_EQ(run(system), 0);
    EXPECT_EQ(system.position, data.size());
    // Guards the size() - 2 below, which would wrap around on a shorter output.
    ASSERT_GE(system.output.size(), 2u);
    // The search below would also accept the tail of a line, such as "7\n"; this check makes sure
    // the output starts where a line starts.
    EXPECT_EQ(system.output.substr(0, 5), "line ");
    // The file has bare LFs, so the printed CR LF is cut off and an LF put back before searching.
    // Finding it shows that the line came out whole although reads split lines at uneven places.
    EXPECT_NE(
        data.find(system.output.substr(0, system.output.size() - 2) + "\n"), std::string::npos);
}

TEST_P(run_with, failures)
{
    // The reason is taken from strerror at run time because its wording differs between C
    // libraries.
    const std::string read_error = std::string("tazbel: tazbel.dat: ") + strerror(EIO) + "\n";
    const std::string write_error = std::string("tazbel: write error: ") + strerror(ENOSPC) + "\n";
    struct {
        const char* name;
        bool openable;
        // The data is 6 bytes, so failing at 6 means all three lines were read and the error comes
        // where the end of the file would be. The line chosen by then must still not be printed.
        // size_t(-1) lies beyond the data, for cases without a read error.
        size_t fail_at;
        bool output_fails;
        std::string output;
        std::string errors;
    } cases[] = {
        {"data file cannot be opened", false, size_t(-1), false, "Memory fault -- core dumped\r\n",
            ""},
        {"cannot open, cannot write", false, size_t(-1), true, "", write_error},
        {"read error at once", true, 0, false, "", read_error},
        {"read error after lines", true, 6, false, "", read_error},
        {"write error", true, size_t(-1), true, "", write_error},
    };
    for (const auto& c : cases) {
        auto system = memory_platform::seeded(1, "a\nb\nc\n");
        system.openable = c.openable;
        system.fail_at = c.fail_at;
        system.output_fails = c.output_fails;
        // A file that cannot be opened also ends with status 1, though its message goes to the
        // output, with CR LF, and not to the errors.
        EXPECT_EQ(run(system), 1) << c.name;
        EXPECT_EQ(system.output, c.output) << c.name;
        EXPECT_EQ(system.errors, c.errors) << c.name;
        // Whole, so that it cannot interleave with another writer's.
        EXPECT_EQ(system.error_writes, c.errors.empty() ? 0 : 1) << c.name;
    }
}

// The prefix takes 20 bytes, so 235 bytes of reason and the LF fill a line of 256. A reason of
// 4000 bytes is cut to its first 235, and the LF is kept.
TEST_P(run_with, a_diagnostic_is_one_line_however_long_the_reason)
{
    struct {
        const char* name;
        std::string reason;
        std::string errors;
    } cases[] = {
        {"empty reason", "", "tazbel: tazbel.dat: \n"},
        {"filling the line", repeat('r', 235), "tazbel: tazbel.dat: " + repeat('r', 235) + "\n"},
        {"longer than the line", repeat('r', 4000),
            "tazbel: tazbel.dat: " + repeat('r', 235) + "\n"},
    };
    for (const auto& c : cases) {
        auto system = memory_platform::seeded(1, "a\n");
        // Failing at offset 0 brings the reason into play before any line is read.
        system.fail_at = 0;
        system.read_failure = c.reason;
        EXPECT_EQ(run(system), 1) << c.name;
        EXPECT_EQ(system.errors, c.errors) << c.name;
        EXPECT_EQ(system.error_writes, 1) << c.name;
    }
}

} // namespace

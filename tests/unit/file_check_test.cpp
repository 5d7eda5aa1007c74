// SPDX-License-Identifier: MIT
// tazbel-chances -f: a data file checked as tazbel reads it, its findings
// by line of the file; and its one-pass reading held against the core's
// line read, candidate by candidate, with every kernel set.
#include "file_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "candidate_reading.hpp"
#include "chance_tables.hpp"
#include "every_kernel_set.hpp"
#include "file_reading.hpp"
#include "memory_platform.hpp"
#include "quiet_tool.hpp"
#include "reference_model.hpp"
#include "tazbel_chances.hpp"
#include "test_text.hpp"

using namespace tazbel;
using namespace tazbel::chances;
using tazbel::testing::block;
using tazbel::testing::memory_platform;
using tazbel::testing::numbered_lines;
using tazbel::testing::quiet_tool;
using tazbel::testing::repeat;

namespace {

struct run_result {
    std::string output;
    std::string errors;
    int status;
};

run_result run(memory_platform& system, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "tazbel-chances");
    std::vector<char*> words;
    words.reserve(arguments.size() + 1);
    for (std::string& word : arguments)
        words.push_back(word.data());
    words.push_back(nullptr);
    quiet_tool tool(system);
    int status = run_command(
        system, tool, line_ends::as_written, static_cast<int>(words.size() - 1), words.data());
    return {system.output, system.errors, status};
}

run_result check(const std::string& data, std::vector<std::string> options = {})
{
    memory_platform system(data);
    options.insert(options.begin(), "-f");
    options.push_back("data");
    return run(system, options);
}

// The lines of the output, each without its LF: the findings, the count
// and the sum; the row of figures (its heading and the row) is left out.
// A last line without an LF is marked so.
std::vector<std::string> about_the_file(const std::string& output)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(output.substr(at, end - at));
    if (at < output.size())
        lines.push_back(output.substr(at) + " (no LF)");
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("lines  first half", 0) == 0) {
            lines.erase(lines.begin() + static_cast<long>(i),
                lines.begin() + static_cast<long>(std::min(i + 2, lines.size())));
            break;
        }
    return lines;
}

std::string repeat_text(const std::string& text, size_t count)
{
    std::string all;
    for (size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

const std::string hundred = repeat('y', 99) + "\n";
const std::string five_hundred = hundred + hundred + hundred + hundred + hundred;
const std::string mark = "\x1A";
const std::string hides = "an end-of-file mark (0x1A) hides the rest of its 512-byte block: ";
const std::string ends = "an end-of-file mark (0x1A) first in its 512-byte block ends the data: ";
const std::string at_most = ", which reads at most 499 bytes at a time";
const std::string fine
    = "nothing is wrong: some seed prints every line, and tazbel reads each whole";

TEST(check_data_file, names_by_line_what_tazbel_cuts_hides_or_never_prints)
{
    struct {
        const char* name;
        std::string data;
        std::vector<std::string> report;
        int status;
    } cases[] = {
        {"nothing wrong", "a\r\nb\r\nc\r\n\x1A",
            {"data: 3 lines as tazbel reads them", "data: " + fine}, 0},
        {"one line", "a\n", {"data: 1 line as tazbel reads it", "data: " + fine}, 0},
        {"empty", "", {"data: no lines", "data: tazbel prints nothing from it"}, 0},
        {"a thousand lines", numbered_lines(1000),
            {"data:242: no seed prints this line", "data:652: no seed prints this line",
                "data: 1000 lines as tazbel reads them", "data: 2 lines no seed prints"},
            1},
        {"a line of 600 bytes", "a\n" + repeat('x', 600) + "\r\nb\n",
            {"data:2: 600 bytes: read in 2 pieces, each a line of its own to tazbel" + at_most,
                "data: 4 lines as tazbel reads them", "data: 1 line read in pieces"},
            1},
        {"a line of 499 bytes and its empty piece", repeat('x', 499) + "\n",
            {"data:1: 499 bytes: read in 2 pieces, each a line of its own to tazbel" + at_most,
                "data: 2 lines as tazbel reads them", "data: 1 line read in pieces"},
            1},
        {"a line of 498 bytes is whole", repeat('x', 498) + "\n",
            {"data: 1 line as tazbel reads it", "data: " + fine}, 0},
        {"a NUL", std::string("a\nbc\0d\n", 7),
            {"data:2: a NUL byte, byte 3 of the line, ends what tazbel prints of it",
                "data: 2 lines as tazbel reads them", "data: 1 line cut short by a NUL"},
            1},
        {"empty lines, one and in a row", "a\n\nb\n\r\n\n\r\r\n",
            {"data:2: empty: tazbel prints an empty line for it",
                "data:4-6: empty: tazbel prints an empty line for each",
                "data: 6 lines as tazbel reads them", "data: 4 empty lines"},
            1},
        {"an empty first line", "\r\na\n",
            {"data:1: empty: tazbel prints an empty line for it",
                "data: 2 lines as tazbel reads them", "data: 1 empty line"},
            1},
        // Line 2's candidate goes on in the next block; the hidden LFs
        // count toward the lines after it.
        {"text after a mark in an earlier block",
            block("first\naa\x1Ahidden\nmore\n", '\r') + "next\n\nlast\n",
            {"data:2: " + hides
                    + "the text after it, to line 3, is never read; the next block's text goes "
                      "on with the line the mark cuts",
                "data:5: empty: tazbel prints an empty line for it",
                "data: 4 lines as tazbel reads them",
                "data: 1 empty line, 1 stretch of text never read"},
            1},
        // The block's text ends where the next candidate starts.
        {"a mark after the last line of a block", block("a\n" + mark + "hid\nden\n", '\r') + "\n",
            {"data:2: " + hides + "the text after it, to line 3, is never read",
                "data:4: empty: tazbel prints an empty line for it",
                "data: 2 lines as tazbel reads them",
                "data: 1 empty line, 1 stretch of text never read"},
            1},
        // The block ends inside line 3: its rest comes back on its own.
        {"a mark whose block ends inside a line",
            block("a\n" + mark + "hid\nden", 'z') + "rest\nlast\n",
            {"data:2: " + hides
                    + "the text after it, to line 3, is never read; the rest of line 3, in the "
                      "next block, is read as a line of its own",
                "data: 3 lines as tazbel reads them", "data: 1 stretch of text never read"},
            1},
        {"a mark in each block of a line",
            block("a" + mark + "one\n", '\r') + block("b" + mark + "two\n", '\r') + "c\n\n",
            {"data:1: " + hides
                    + "the text after it on this line is never read; the next block's text goes "
                      "on with the line the mark cuts",
                "data:2: " + hides
                    + "the text after it on this line is never read; the next block's text goes "
                      "on with the line the mark cuts",
                "data:4: empty: tazbel prints an empty line for it",
                "data: 2 lines as tazbel reads them",
                "data: 1 empty line, 2 stretches of text never read"},
            1},
        {"a mark first in its block cuts a line",
            five_hundred + "abcdefghijkl" + block(mark + "dropped", '\r') + "next\n",
            {"data:6: " + hides
                    + "the text after it on this line is never read; the rest of line 6, in the "
                      "next block, is read as a line of its own",
                "data:6: 16 bytes: read in 2 pieces, each a line of its own to tazbel",
                "data: 7 lines as tazbel reads them",
                "data: 1 line read in pieces, 1 stretch of text never read"},
            1},
        // The mark's block hides an LF: the next candidate is on line 2.
        {"a mark first in its block cuts a line and hides its end",
            repeat('x', 512) + block(mark + "hidden\n", '\r') + "next\n",
            {"data:1: " + hides + "the text after it on this line is never read",
                "data:1: 512 bytes: read in 2 pieces, each a line of its own to tazbel" + at_most,
                "data: 3 lines as tazbel reads them",
                "data: 1 line read in pieces, 1 stretch of text never read"},
            1},
        // Lines hidden between two empty lines: two findings, not a range.
        {"empty lines around lines a mark hides", block("\n\x1A\n\n", '\r') + "\nlast\n",
            {"data:1: empty: tazbel prints an empty line for it",
                "data:4: empty: tazbel prints an empty line for it",
                "data: 3 lines as tazbel reads them", "data: 2 empty lines"},
            1},
        // Candidates 242 and 652 of 1000 are printed by no seed: here the
        // pieces of one line.
        {"a line of three pieces, the second unprinted",
            numbered_lines(240) + repeat('x', 998) + "\n" + numbered_lines(757),
            {"data:241: no seed prints piece 2 of its 3",
                "data:241: 998 bytes: read in 3 pieces, each a line of its own to tazbel" + at_most,
                "data:650: no seed prints this line", "data: 1000 lines as tazbel reads them",
                "data: 2 lines no seed prints, 1 line read in pieces"},
            1},
        {"a line of 412 pieces, two unprinted",
            numbered_lines(240) + repeat('x', size_t{411} * 499) + "\n" + numbered_lines(348),
            {"data:241: no seed prints 2 of its 412 pieces",
                "data:241: 205089 bytes: read in 412 pieces, each a line of its own to tazbel"
                    + at_most,
                "data: 1000 lines as tazbel reads them",
                "data: 1 line no seed prints, 1 line read in pieces"},
            1},
        {"a last line of one byte and no LF", "a\nb",
            {"data: 2 lines as tazbel reads them", "data: " + fine}, 0},
        {"a mark first in its block ends the data",
            five_hundred + repeat('z', 11) + "\n" + block(mark + "dropped\n") + "next\n",
            {"data:7: " + ends + "the text after it, to line 8, is never read",
                "data: 6 lines as tazbel reads them", "data: 1 stretch of text never read"},
            1},
        {"a mark first in the file", mark + "a\nb\n",
            {"data:1: " + ends + "the text after it, to line 2, is never read", "data: no lines",
                "data: 1 stretch of text never read"},
            1},
        {"nothing but CRs and marks after a mark",
            block("a\n\x1A\r\n\x1A\x1A", '\r') + "\x1A\n\r\n",
            {"data: 1 line as tazbel reads it", "data: " + fine}, 0},
        // Of 1000 candidates 242 and 652 are printed by no seed: here the
        // second piece of line 241 (600 bytes: 499, then 101 and the LF)
        // and line 651, one candidate cut short by a NUL after "line 651".
        {"a piece and a line cut by a NUL, unprinted",
            numbered_lines(240) + repeat('x', 600) + "\n" + numbered_lines(409, "\n", 242)
                + std::string("line 651\0 nul\n", 14) + numbered_lines(348, "\n", 652),
            {"data:241: no seed prints piece 2 of its 2",
                "data:241: 600 bytes: read in 2 pieces, each a line of its own to tazbel" + at_most,
                "data:651: no seed prints this line",
                "data:651: a NUL byte, byte 9 of the line, ends what tazbel prints of it",
                "data: 1000 lines as tazbel reads them",
                "data: 2 lines no seed prints, 1 line read in pieces, 1 line cut short by a NUL"},
            1},
        // Candidate 652 ends a run of plain lines, line 653 is empty.
        {"the last of a run of lines unprinted",
            numbered_lines(652) + "\n" + numbered_lines(347, "\n", 654),
            {"data:242: no seed prints this line", "data:652: no seed prints this line",
                "data:653: empty: tazbel prints an empty line for it",
                "data: 1000 lines as tazbel reads them",
                "data: 2 lines no seed prints, 1 empty line"},
            1},
        // Each finding is told in the order of the lines.
        {"an empty line before a line in pieces", "\n" + repeat('x', 600) + "\n",
            {"data:1: empty: tazbel prints an empty line for it",
                "data:2: 600 bytes: read in 2 pieces, each a line of its own to tazbel" + at_most,
                "data: 3 lines as tazbel reads them", "data: 1 line read in pieces, 1 empty line"},
            1},
        // The mark's passage is told as the next block begins, after the
        // empty line 2; "c" is on line 4, after the LF the mark hides.
        {"an empty line before a mark", block("a\n\n" + mark + "hid\n", '\r') + "c\n",
            {"data:2: empty: tazbel prints an empty line for it",
                "data:3: " + hides + "the text after it on this line is never read",
                "data: 3 lines as tazbel reads them",
                "data: 1 empty line, 1 stretch of text never read"},
            1},
        // Blocks A and B each end their text with a mark on a line of the
        // candidate "aabb"; block C, a mark first, ends it and hides
        // "hid", an LF and "den" to its end, in line 4, which "rest" in
        // block D ends: candidates "aabb" (line 1) and "rest" (line 4).
        {"marks in four blocks in a row",
            block("aa" + mark + "hidA\n", '\r') + block("bb" + mark + "hidB\n", '\r')
                + block(mark + "hid\nden", 'z') + "rest\n",
            {"data:1: " + hides
                    + "the text after it on this line is never read; the next block's text goes "
                      "on with the line the mark cuts",
                "data:2: " + hides + "the text after it on this line is never read",
                "data:3: " + hides
                    + "the text after it, to line 4, is never read; the rest of line 4, in the "
                      "next block, is read as a line of its own",
                "data: 2 lines as tazbel reads them", "data: 3 stretches of text never read"},
            1},
        // Blocks of 64-byte lines, the lines counted without decoding; an
        // empty line first in block 2 (line 9, after 8 lines), and in
        // block 3 an empty line first in each 64-byte chunk (lines 18 to
        // 32, with lines of 62 bytes between): 33 lines.
        {"empty lines first in a block and in each chunk",
            repeat_text(repeat('x', 63) + "\n", 8) + "\n" + repeat('y', 62) + "\n"
                + repeat_text(repeat('y', 63) + "\n", 7)
                + repeat_text("\n" + repeat('z', 62) + "\n", 8),
            {"data:9: empty: tazbel prints an empty line for it",
                "data:18: empty: tazbel prints an empty line for it",
                "data:20: empty: tazbel prints an empty line for it",
                "data:22: empty: tazbel prints an empty line for it",
                "data:24: empty: tazbel prints an empty line for it",
                "data:26: empty: tazbel prints an empty line for it",
                "data:28: empty: tazbel prints an empty line for it",
                "data:30: empty: tazbel prints an empty line for it",
                "data:32: empty: tazbel prints an empty line for it",
                "data: 33 lines as tazbel reads them", "data: 9 empty lines"},
            1},
        // Block 1: an LF at byte 63, the end of a chunk, then CR LF, an
        // empty line 2, then 6 lines of 63 bytes and one of 61 (line 9).
        // Block 2: 7 lines (LFs at bytes 64 to 448), then 62 bytes and a
        // CR, the last byte of its chunk and block, and 538 in the next:
        // line 17 of 600 bytes.
        {"CRs at the ends of chunks and blocks",
            repeat('x', 63) + "\n\r\n" + repeat_text(repeat('y', 63) + "\n", 6) + repeat('z', 61)
                + "\n" + repeat('b', 64) + "\n" + repeat_text(repeat('b', 63) + "\n", 6)
                + repeat('c', 62) + "\r" + repeat('v', 538) + "\n",
            {"data:2: empty: tazbel prints an empty line for it",
                "data:17: 600 bytes: read in 2 pieces, each a line of its own to tazbel" + at_most,
                "data: 18 lines as tazbel reads them", "data: 1 line read in pieces, 1 empty line"},
            1},
    };
    for (const auto& c : cases) {
        run_result result = check(c.data);
        EXPECT_EQ(about_the_file(result.output), c.report) << c.name << ":\n" << result.output;
        EXPECT_EQ(result.errors, "") << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        // -q: the same count and sum, nothing by line.
        run_result quiet = check(c.data, {"-q"});
        std::vector<std::string> sum(c.report.end() - 2, c.report.end());
        EXPECT_EQ(about_the_file(quiet.output), sum) << c.name << ", -q:\n" << quiet.output;
        EXPECT_EQ(quiet.status, c.status) << c.name << ", -q";
    }
}

TEST(check_data_file, prints_the_row_of_its_count)
{
    run_result result = check(numbered_lines(1000));
    EXPECT_NE(
        result.output.find(
            "\nlines  first half  first line  last line  unprinted  most printed  least printed"
            "\n 1000      0.4922          68         67          2     545 (239)        242 (0)\n"),
        std::string::npos)
        << result.output;
}

// Past the lines within which every seed takes one, the lines are told
// before the end; what is told is the same as if they had waited.
TEST(check_data_file, tells_a_long_file_in_ranges)
{
    const uint64_t window = lines_within_which_every_seed_takes_one();
    const uint64_t lines = 2 * window + 1000;
    std::string data;
    for (uint64_t k = 1; k <= lines; ++k)
        data += k == 10 || k == window + 7 ? "\n" : "x\n";
    run_result result = check(data);
    static uint64_t printed[seed_count];
    seed_counts counts = real_figures_of(lines, printed);
    std::vector<std::string> report = about_the_file(result.output);
    ASSERT_GE(report.size(), 7u) << result.output.substr(0, 2000);
    // No seed prints anything before the window at the end.
    const std::string up_to = std::to_string(printed[0] - 1);
    EXPECT_EQ(report[0], "data:1-9: no seed prints these lines");
    EXPECT_EQ(report[1], "data:10: no seed prints this line");
    EXPECT_EQ(report[2], "data:10: empty: tazbel prints an empty line for it");
    EXPECT_EQ(report[3], "data:11-" + std::to_string(window + 6) + ": no seed prints these lines");
    EXPECT_EQ(report[6],
        "data:" + std::to_string(window + 8) + "-" + up_to + ": no seed prints these lines");
    EXPECT_EQ(report.back(),
        "data: " + std::to_string(counts.unprinted) + " lines no seed prints, 2 empty lines");
    EXPECT_GE(printed[0], lines - window + 1);
}

// A line is told as printed by no seed once its candidates lie a window
// before the last one read: with a window of 5, lines 1 to 15 of 20.
TEST(check_data_file, tells_the_lines_a_window_before_the_last_read)
{
    memory_platform system(repeat('\n', 20));
    quiet_tool tool(system);
    progress_line progress(system, tool);
    output out(progress, line_ends::as_written);
    static uint64_t printed[seed_count];
    check_summary summary;
    ASSERT_EQ(check_data_file(progress, tool, "data", true, out, printed, summary, 5), 0);
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(about_the_file(system.output),
        (std::vector<std::string>{"data:1-15: no seed prints these lines",
            "data:1-15: empty: tazbel prints an empty line for each",
            "data:16-20: empty: tazbel prints an empty line for each"}));
}

// A read error after the first block: with a window of 5, lines 1 to 10
// and the empty line 11 lie a window before candidate 16, line 16, and are
// told; lines 12 to 16 wait, and the candidate in progress on line 17 is
// lost.  Then, a file of no lines leaves no seed's line.
TEST(check_data_file, tells_what_it_found_before_a_read_error)
{
    const std::string data
        = repeat_text("a\n", 10) + "\n" + repeat_text("a\n", 5) + repeat('b', 481) + "c\n";
    memory_platform system(data);
    system.fail_at = block_size;
    quiet_tool tool(system);
    progress_line progress(system, tool);
    output out(progress, line_ends::as_written);
    static uint64_t printed[seed_count];
    check_summary summary;
    EXPECT_EQ(check_data_file(progress, tool, "data", true, out, printed, summary, 5), trouble);
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(system.output,
        "data:1-10: no seed prints these lines\n"
        "data:11: no seed prints this line\n"
        "data:11: empty: tazbel prints an empty line for it\n"
        "data: incomplete: a read error stopped the check at line 17\n");
    EXPECT_EQ(system.errors, "tazbel-chances: data: " + std::string(strerror(EIO)) + "\n");
    EXPECT_EQ(summary.found[unprinted_lines], 11u);
    EXPECT_EQ(summary.found[empty_lines], 1u);
    EXPECT_EQ(summary.stopped_at, 17u);

    // A run of plain lines going on into the window of its last candidate,
    // the last before the error: those a window before it are told.
    struct {
        size_t lines;
        const char* told;
        uint64_t unprinted;
    } runs[] = {
        {15, "data:1-10: no seed prints these lines\n", 10},
        {6, "data:1: no seed prints this line\n", 1},
        {5, "", 0},
    };
    for (const auto& r : runs) {
        const std::string text = repeat_text("a\n", r.lines);
        // Line r.lines + 1 holds 400 bytes and CRs in block 0: no candidate.
        memory_platform run_system(
            text + repeat('b', 400) + repeat('\r', block_size - 400 - text.size()) + "c\n");
        run_system.fail_at = block_size;
        quiet_tool run_tool(run_system);
        progress_line run_progress(run_system, run_tool);
        output run_out(run_progress, line_ends::as_written);
        check_summary run_summary;
        EXPECT_EQ(
            check_data_file(run_progress, run_tool, "data", true, run_out, printed, run_summary, 5),
            trouble);
        ASSERT_TRUE(run_out.flush());
        const std::string stopped = "data: incomplete: a read error stopped the check at line "
            + std::to_string(r.lines + 1) + "\n";
        EXPECT_EQ(run_system.output, *r.told != '\0' ? r.told + stopped : "") << r.lines;
        EXPECT_EQ(run_summary.found[unprinted_lines], r.unprinted) << r.lines;
    }

    memory_platform empty("");
    quiet_tool empty_tool(empty);
    progress_line empty_progress(empty, empty_tool);
    output empty_out(empty_progress, line_ends::as_written);
    std::fill(printed, printed + seed_count, 7);
    EXPECT_EQ(
        check_data_file(empty_progress, empty_tool, "data", true, empty_out, printed, summary), 0);
    EXPECT_EQ(std::count(printed, printed + seed_count, 0), seed_count);
    EXPECT_EQ(summary.candidates, 0u);
    EXPECT_FALSE(summary.anything());
}

// The seeds' lines are read to their end and no further: past it stands the
// last candidate again, which a read past the end would take for one more
// seed printing the empty last line.
TEST(check_data_file, reads_the_seeds_lines_to_their_end_alone)
{
    static uint64_t room[seed_count + 1];
    auto& printed = reinterpret_cast<uint64_t(&)[seed_count]>(room);
    room[seed_count] = 2;
    memory_platform system("a\n\n");
    quiet_tool tool(system);
    progress_line progress(system, tool);
    output out(progress, line_ends::as_written);
    check_summary summary;
    EXPECT_EQ(check_data_file(progress, tool, "data", true, out, printed, summary), 0);
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(system.output, "data:2: empty: tazbel prints an empty line for it\n");
    EXPECT_EQ(printed[seed_count - 1], 2u);
}

// On a terminal, a clock of a second a look: read by read() and in place,
// 3 MiB show as 1, 2 and 3 of 3 MiB read, and the line is cleared at the
// end.
TEST(check_data_file, shows_how_far_it_has_read_on_a_terminal)
{
    class terminal_tool final : public tool_system {
    public:
        explicit terminal_tool(platform& system)
            : system(system)
        {
        }
        bool open_standard_input() override { return system.open_data("-"); }
        uint64_t size_of(const char*) override { return size_t{3} << 20; }
        bool error_is_terminal() override { return true; }
        bool output_is_terminal() override { return false; }
        uint64_t milliseconds() override { return now += 1000; }

    private:
        platform& system;
        uint64_t now = 0;
    };
    const std::string data = repeat_text(repeat('x', 63) + "\n", (size_t{3} << 20) / 64);
    for (size_t window : {size_t{0}, size_t{1} << 20}) {
        memory_platform system(data);
        system.window = window;
        terminal_tool tool(system);
        progress_line progress(system, tool);
        output out(progress, line_ends::as_written);
        static uint64_t printed[seed_count];
        check_summary summary;
        EXPECT_EQ(check_data_file(progress, tool, "data", false, out, printed, summary), 0);
        const std::string& shown = system.errors;
        for (const char* step : {"1 of 3", "2 of 3", "3 of 3"})
            EXPECT_NE(shown.find(std::string("\rtazbel-chances: ") + step + " MiB read, about "),
                std::string::npos)
                << step << ", windows of " << window << ": " << shown;
        const size_t last_line = shown.rfind('\r', shown.size() - 2);
        ASSERT_NE(last_line, std::string::npos) << shown;
        EXPECT_EQ(
            shown.substr(last_line), "\r" + std::string(shown.size() - last_line - 2, ' ') + "\r")
            << "windows of " << window << ": " << shown;
        EXPECT_EQ(summary.candidates, data.size() / 64);
    }
}

TEST(check_data_file, fails_on_a_file_it_cannot_read_through)
{
    memory_platform missing;
    missing.openable = false;
    run_result gone = run(missing, {"-f", "data"});
    EXPECT_EQ(gone.status, 2);
    EXPECT_EQ(gone.errors, "tazbel-chances: data: " + std::string(strerror(ENOENT)) + "\n");
    EXPECT_EQ(gone.output, "");

    // Before the error the reading told nothing: nothing is printed.
    memory_platform unreadable(numbered_lines(200));
    unreadable.fail_at = 1024;
    run_result failed = run(unreadable, {"-f", "data"});
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.errors, "tazbel-chances: data: " + std::string(strerror(EIO)) + "\n");
    EXPECT_EQ(failed.output, "");

    // What was told before the error is marked as incomplete.
    // The lines before the first empty one, a window before the second.
    std::string data = "x\nx\n\n";
    for (uint64_t k = 1; k <= lines_within_which_every_seed_takes_one() + 100; ++k)
        data += "x\n";
    data += "\n" + repeat('x', 40000);
    memory_platform cut(data);
    cut.fail_at = data.size() / 512 * 512 - 4096;
    run_result stopped = run(cut, {"-f", "data"});
    EXPECT_EQ(stopped.status, 2);
    EXPECT_NE(stopped.output.find("\ndata: incomplete: a read error stopped the check at line "),
        std::string::npos)
        << stopped.output;
    EXPECT_EQ(stopped.output.rfind("data:1-2: no seed prints these lines\n", 0), 0u)
        << stopped.output;
    EXPECT_EQ(stopped.output.find("as tazbel reads"), std::string::npos) << stopped.output;
}

// Read in place, a file that shrinks under the check, or whose window
// faults where it goes on, stops it as a read error does.
TEST(check_data_file, stops_where_a_file_read_in_place_shrinks_or_faults)
{
    using moment = memory_platform::shrinking::moment;
    const std::string data = numbered_lines(2000);
    struct {
        size_t to; // the file shrinks to, inside window 2; 0: it does not
        size_t fail_at; // a read error; past the file: none
        std::string reason;
    } cases[] = {
        {5000, size_t(-1), "File shrank while it was read"},
        {0, 4096 + 100, "Input/output error"},
    };
    for (const auto& c : cases) {
        memory_platform system(data);
        system.window = 2048;
        system.fail_at = c.fail_at;
        if (c.to != 0)
            system.shrinks = {2, c.to, moment::inside};
        run_result result = run(system, {"-f", "data"});
        EXPECT_EQ(result.status, 2) << c.reason;
        EXPECT_EQ(result.errors, "tazbel-chances: data: " + c.reason + "\n");
        EXPECT_EQ(result.output.find("as tazbel reads"), std::string::npos) << result.output;
    }
    // Read whole in place, the file is checked as it is read.
    memory_platform whole(data);
    whole.window = 2048;
    run_result read = run(whole, {"-f", "data"});
    EXPECT_EQ(read.status, 1) << read.errors;
    EXPECT_EQ(read.output, check(data).output);
}

TEST(check_data_file, reads_standard_input_once)
{
    memory_platform system("a\nb\n");
    system.largest_read = 1; // as a pipe gives it
    run_result result = run(system, {"-f", "-"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(system.opened_name, "-");
    EXPECT_NE(result.output.find("-: 2 lines as tazbel reads them"), std::string::npos);
    EXPECT_EQ(system.reads, 5); // a byte at a time, then the end, once
}

// What the reading hands on, as text, to compare: the next block after a
// mark the reference does not tell, and is left out.
class recorded final : public line_sink {
public:
    void plain_lines(uint64_t first_line, uint64_t first_candidate, uint64_t count) override
    {
        for (uint64_t i = 0; i < count; ++i)
            events.push_back("plain " + std::to_string(first_line + i) + " candidate "
                + std::to_string(first_candidate + i));
    }
    void line(const line_account& a) override
    {
        events.push_back("line " + std::to_string(a.line) + " from "
            + std::to_string(a.first_candidate) + " candidates " + std::to_string(a.candidates)
            + " bytes " + std::to_string(a.bytes) + " nul " + std::to_string(a.nul_at)
            + (a.empty ? " empty" : "") + (a.at_limit ? " at limit" : ""));
    }
    void unread(const unread_text& t) override
    {
        events.push_back("unread " + std::to_string(t.mark_line) + " to "
            + std::to_string(t.last_line)
            + (t.next == unread_text::then::data_ends ? " ends the data" : ""));
    }
    std::vector<std::string> events;
};

// The events of the reading, and whether it read to the end.
// window: the bytes shown in place at a time, or 0 for none.
std::pair<std::vector<std::string>, bool> fast_reading(const std::string& data, size_t largest_read,
    size_t fail_at, const kernel_set& kernels, size_t window)
{
    memory_platform system(data);
    system.largest_read = largest_read;
    system.fail_at = fail_at;
    system.window = window;
    quiet_tool tool(system);
    progress_line progress(system, tool);
    recorded sink;
    line_gatherer lines(sink);
    file_reading reading(lines, kernels);
    system.open_data("data");
    bool whole = reading.read(progress, progress);
    return {sink.events, whole};
}

std::pair<std::vector<std::string>, bool> reference_reading(
    const std::string& data, size_t largest_read, size_t fail_at)
{
    memory_platform system(data);
    system.largest_read = largest_read;
    system.fail_at = fail_at;
    recorded sink;
    line_gatherer lines(sink);
    tazbel::testing::candidate_reading file(system);
    file.open("data");
    for (;;) {
        using found = tazbel::testing::candidate_reading::found;
        switch (file.next()) {
        case found::candidate: {
            const auto& c = file.last_candidate();
            lines.candidate(
                c.line, c.length, c.first_nul < c.length ? c.first_nul + 1 : 0, c.ends_line);
            break;
        }
        case found::unread: {
            const auto& u = file.last_unread();
            lines.unread({u.mark_line, u.last_line,
                u.ends_data ? unread_text::then::data_ends : unread_text::then::next_line, 0});
            break;
        }
        case found::end:
            lines.finish();
            return {sink.events, true};
        case found::error:
            lines.finish();
            return {sink.events, false};
        }
    }
}

void expect_the_same_reading(
    const std::string& data, size_t largest_read, size_t fail_at, const std::string& what)
{
    const auto expected = reference_reading(data, largest_read, fail_at);
    // Read in place too, in windows of 1 to 16 blocks, where no read fails:
    // a window that faults stops the reading where it starts.
    std::vector<size_t> windows = {0};
    if (fail_at >= data.size())
        windows.push_back(block_size * (1 + largest_read % 16));
    for (size_t window : windows)
        for (const kernel_set* kernels : tazbel::testing::every_kernel_set()) {
            const auto read = fast_reading(data, largest_read, fail_at, *kernels, window);
            const std::string how
                = what + ", " + kernels->name + ", windows of " + std::to_string(window);
            EXPECT_EQ(read.second, expected.second) << how;
            if (read.first != expected.first) {
                size_t at = 0;
                while (at < read.first.size() && at < expected.first.size()
                    && read.first[at] == expected.first[at])
                    ++at;
                ADD_FAILURE() << how << ": event " << at << " is "
                              << (at < read.first.size() ? read.first[at] : "none")
                              << ", the line read's "
                              << (at < expected.first.size() ? expected.first[at] : "none");
            }
        }
}

// What the reading hands on, counted by hand: each line by its number and
// its candidates, and the passages after marks, in the order of the file.
TEST(file_reading, hands_on_each_line_as_counted_by_hand)
{
    struct {
        const char* name;
        std::string data;
        std::vector<std::string> events;
    } cases[] = {
        // A mark on line 2 hides two LFs and no text: "b" is on line 4,
        // and "c" at the end, without an LF, on line 6.
        {"lines a mark hides without text", block("a\n" + mark + "\n\n", '\r') + "b\n\nc",
            {"plain 1 candidate 1", "plain 4 candidate 2",
                "line 5 from 3 candidates 1 bytes 0 nul 0 empty", "plain 6 candidate 4"}},
        // The candidate "aabb" of line 1 ends at the mark first in block
        // C: the passage of block A is told after it starts, those of
        // blocks B (line 2) and C (lines 3 and 4) after it ends.
        {"marks in four blocks in a row",
            block("aa" + mark + "hidA\n", '\r') + block("bb" + mark + "hidB\n", '\r')
                + block(mark + "hid\nden", 'z') + "rest\n",
            {"unread 1 to 1", "plain 1 candidate 1", "unread 2 to 2", "unread 3 to 4",
                "plain 4 candidate 2"}},
    };
    for (const auto& c : cases)
        for (const kernel_set* kernels : tazbel::testing::every_kernel_set()) {
            const auto read = fast_reading(c.data, size_t(-1), size_t(-1), *kernels, 0);
            EXPECT_TRUE(read.second) << c.name;
            EXPECT_EQ(read.first, c.events) << c.name << ", " << kernels->name;
        }
}

// Lines short and long, empty ones of every line end, CR runs, marks,
// NULs, and block borders.
std::string random_file(std::mt19937& random, size_t size)
{
    std::string text;
    auto number = [&random](size_t low, size_t high) {
        return std::uniform_int_distribution<size_t>(low, high)(random);
    };
    while (text.size() < size) {
        switch (number(0, 19)) {
        case 0:
            text += repeat('l', number(400, 1200)) + "\n";
            break;
        case 1:
            text += "\n";
            break;
        case 2:
            text += "\r\n\r\n";
            break;
        case 3:
            text += repeat('\r', number(1, 3));
            break;
        case 4:
            text += mark;
            break;
        case 5:
            text += std::string(1, '\0');
            break;
        case 6:
            text.resize(text.size() + 512 - text.size() % 512 - number(0, 2), 'b');
            break;
        case 7:
            text += repeat('c', number(490, 510));
            break;
        default:
            text += repeat('s', number(1, 60)) + (number(0, 1) ? "\n" : "\r\n");
            break;
        }
    }
    return text;
}

TEST(file_reading, reads_as_the_line_read_does_in_random_files)
{
    std::mt19937 random(2718);
    for (int i = 0; i < 300; ++i) {
        std::string data = random_file(random, random() % 60000);
        size_t largest_read = i % 3 == 0 ? 1 + random() % 3000 : size_t(-1);
        size_t fail_at = i % 7 == 0 ? random() % (data.size() + 1) : size_t(-1);
        expect_the_same_reading(data, largest_read, fail_at, "random file " + std::to_string(i));
    }
}

TEST(file_reading, reads_as_the_line_read_does_on_the_fuzzer_corpus)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TAZBEL_FUZZ_CORPUS)) {
        std::string bytes = tazbel::testing::read_file(entry.path().string());
        auto c = tazbel::testing::case_from_bytes(
            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        expect_the_same_reading(
            c.data, c.largest_read, c.fail_at, entry.path().filename().string());
        ++files;
    }
    EXPECT_GT(files, 0);
}

} // namespace

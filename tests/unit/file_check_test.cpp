// SPDX-License-Identifier: MIT
// tazbel-chances -f: a data file checked as tazbel reads it, its findings
// by line of the file.
#include "file_check.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "memory_platform.hpp"
#include "test_text.hpp"

using namespace tazbel;
using namespace tazbel::chances;
using tazbel::testing::block;
using tazbel::testing::memory_platform;
using tazbel::testing::numbered_lines;
using tazbel::testing::repeat;

namespace {

// The lines of the output about the file (its name first): the heading,
// the findings and the sum; the row of figures is left out.
std::vector<std::string> about_the_file(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);)
        if (line.rfind("data:", 0) == 0)
            lines.push_back(line);
    return lines;
}

const std::string hundred = repeat('y', 99) + "\n";
const std::string five_hundred = hundred + hundred + hundred + hundred + hundred;
const std::string never_read = " is never read";
const std::string mark = "\x1A";

TEST(check_data_file, names_by_line_what_tazbel_cuts_hides_or_never_prints)
{
    struct {
        const char* name;
        std::string data;
        std::vector<std::string> report;
    } cases[] = {
        {"nothing wrong", "a\r\nb\r\nc\r\n\x1A",
            {"data: 3 lines as tazbel reads them",
                "data: nothing is wrong: some seed prints every line, and tazbel reads each "
                "whole"}},
        {"empty", "", {"data: no lines", "data: tazbel prints nothing from it"}},
        {"a thousand lines", numbered_lines(1000),
            {"data: 1000 lines as tazbel reads them", "data:242: no seed prints this line",
                "data:652: no seed prints this line", "data: 2 lines no seed prints"}},
        {"a line of 600 bytes", "a\n" + repeat('x', 600) + "\r\nb\n",
            {"data: 4 lines as tazbel reads them",
                "data:2: 600 bytes: read in 2 pieces, each a line of its own to tazbel, which "
                "reads at most 499 bytes at a time",
                "data: 1 line read in pieces"}},
        {"a line of 499 bytes and its empty piece", repeat('x', 499) + "\n",
            {"data: 2 lines as tazbel reads them",
                "data:1: 499 bytes: read in 2 pieces, each a line of its own to tazbel, which "
                "reads at most 499 bytes at a time",
                "data: 1 line read in pieces"}},
        {"a NUL", std::string("a\nbc\0d\n", 7),
            {"data: 2 lines as tazbel reads them",
                "data:2: a NUL byte, byte 3 of the line, ends what tazbel prints of it",
                "data: 1 line cut short by a NUL"}},
        {"empty lines", "a\n\nb\n\r\n",
            {"data: 4 lines as tazbel reads them",
                "data:2: empty: tazbel prints an empty line for it",
                "data:4: empty: tazbel prints an empty line for it", "data: 2 empty lines"}},
        // Line 2's candidate goes on in the next block; the hidden LFs
        // count toward the lines after it.
        {"text after a mark in an earlier block",
            block("first\naa\x1Ahidden\nmore\n", '\r') + "next\n\nlast\n",
            {"data: 4 lines as tazbel reads them",
                "data:2: an end-of-file mark (0x1A) hides the rest of its 512-byte block: the "
                "text after it, to line 3,"
                    + never_read,
                "data:5: empty: tazbel prints an empty line for it",
                "data: 1 empty line, 1 stretch of text never read"}},
        // The block's text ends where the next candidate starts.
        {"a mark after the last line of a block", block("a\n" + mark + "hid\nden\n", '\r') + "\n",
            {"data: 2 lines as tazbel reads them",
                "data:2: an end-of-file mark (0x1A) hides the rest of its 512-byte block: the "
                "text after it, to line 3,"
                    + never_read,
                "data:4: empty: tazbel prints an empty line for it",
                "data: 1 empty line, 1 stretch of text never read"}},
        {"a mark in each block of a line",
            block("a" + mark + "one\n", '\r') + block("b" + mark + "two\n", '\r') + "c\n\n",
            {"data: 2 lines as tazbel reads them",
                "data:1: an end-of-file mark (0x1A) hides the rest of its 512-byte block: the "
                "text after it on this line"
                    + never_read,
                "data:2: an end-of-file mark (0x1A) hides the rest of its 512-byte block: the "
                "text after it on this line"
                    + never_read,
                "data:4: empty: tazbel prints an empty line for it",
                "data: 1 empty line, 2 stretches of text never read"}},
        {"a mark first in its block cuts a line",
            five_hundred + "abcdefghijkl" + block(mark + "dropped", '\r') + "next\n",
            {"data: 7 lines as tazbel reads them",
                "data:6: an end-of-file mark (0x1A) hides the rest of its 512-byte block: the "
                "text after it on this line"
                    + never_read,
                "data:6: 16 bytes: read in 2 pieces, each a line of its own to tazbel",
                "data: 1 line read in pieces, 1 stretch of text never read"}},
        {"a mark first in its block ends the data",
            five_hundred + repeat('z', 11) + "\n" + block(mark + "dropped\n") + "next\n",
            {"data: 6 lines as tazbel reads them",
                "data:7: an end-of-file mark (0x1A) first in its 512-byte block ends the "
                "data: the text after it, to line 8,"
                    + never_read,
                "data: 1 stretch of text never read"}},
        {"a mark first in the file", mark + "a\nb\n",
            {"data: no lines",
                "data:1: an end-of-file mark (0x1A) first in its 512-byte block ends the "
                "data: the text after it, to line 2,"
                    + never_read,
                "data: 1 stretch of text never read"}},
        {"nothing but CRs and marks after a mark",
            block("a\n\x1A\r\n\x1A\x1A", '\r') + "\x1A\n\r\n",
            {"data: 1 line as tazbel reads them",
                "data: nothing is wrong: some seed prints every line, and tazbel reads each "
                "whole"}},
    };
    for (const auto& c : cases) {
        memory_platform system(c.data);
        output out(system);
        EXPECT_EQ(check_data_file(system, "data", out), 0) << c.name;
        EXPECT_TRUE(out.flush());
        EXPECT_EQ(about_the_file(system.output), c.report) << c.name << ":\n" << system.output;
        EXPECT_EQ(system.errors, "") << c.name;
    }
}

TEST(check_data_file, prints_the_row_of_its_count)
{
    memory_platform system(numbered_lines(1000));
    output out(system);
    ASSERT_EQ(check_data_file(system, "data", out), 0);
    ASSERT_TRUE(out.flush());
    EXPECT_NE(
        system.output.find(
            "\nlines  first half  first line  last line  unprinted  most printed  least printed"
            "\n 1000      0.4922          68         67          2     545 (239)        242 (0)\n"),
        std::string::npos)
        << system.output;
}

// A file that another program changes between the two readings.
class changing_file final : public platform {
public:
    bool open_data(const char* name) override
    {
        file.data = opened++ == 0 ? "a\nb\n" : "a\n";
        return file.open_data(name);
    }
    long read_data(unsigned char* buffer, size_t size) override
    {
        return file.read_data(buffer, size);
    }
    bool write_output(const char* bytes, size_t count) override
    {
        return file.write_output(bytes, count);
    }
    bool write_error(const char* bytes, size_t count) override
    {
        return file.write_error(bytes, count);
    }
    const char* error_text() override { return file.error_text(); }
    uint32_t calendar_time() override { return 0; }
    uint16_t process_number() override { return 0; }

    memory_platform file;
    int opened = 0;
};

TEST(check_data_file, fails_on_a_file_it_cannot_read_through)
{
    memory_platform missing;
    missing.openable = false;
    memory_platform unreadable(numbered_lines(200));
    unreadable.fail_at = 1024;
    struct {
        const char* name;
        platform& system;
        std::string& errors;
        std::string reason;
    } cases[] = {
        {"missing", missing, missing.errors, strerror(ENOENT)},
        {"a read error", unreadable, unreadable.errors, strerror(EIO)},
    };
    for (const auto& c : cases) {
        output out(c.system);
        EXPECT_EQ(check_data_file(c.system, "data", out), 1) << c.name;
        EXPECT_TRUE(out.flush());
        EXPECT_EQ(c.errors, "tazbel-chances: data: " + c.reason + "\n") << c.name;
    }
    EXPECT_EQ(missing.output, "");
    EXPECT_EQ(unreadable.output, "");

    changing_file changing;
    output out(changing);
    EXPECT_EQ(check_data_file(changing, "data", out), 1);
    EXPECT_EQ(changing.file.errors, "tazbel-chances: data: changed while it was read\n");
}

} // namespace

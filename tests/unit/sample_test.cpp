// SPDX-License-Identifier: MIT
// The shipped sample, examples/tazbel.dat: DOS text as a DOS editor saves
// it, and read back by the program line for line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/text_stream.hpp"
#include "memory_platform.hpp"
#include "test_text.hpp"

using namespace tazbel;
using tazbel::testing::memory_platform;

namespace {

std::string sample_bytes()
{
    std::string bytes = tazbel::testing::read_file(TAZBEL_SAMPLE);
    EXPECT_FALSE(bytes.empty()) << TAZBEL_SAMPLE;
    return bytes;
}

// The lines of the sample without their CR LF; fails on anything but
// printable ASCII lines ended by CR LF and one mark at the very end.
std::vector<std::string> well_formed_lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    if (bytes.size() < 3 || bytes.compare(bytes.size() - 3, 3, "\r\n\x1A") != 0) {
        ADD_FAILURE() << "the sample does not end with CR LF and the mark";
        return lines;
    }
    std::string line;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        unsigned char byte = bytes[i];
        if (byte == '\r' && bytes[i + 1] == '\n') {
            lines.push_back(line);
            line.clear();
            ++i;
        } else if (byte >= 0x20 && byte <= 0x7E) {
            line += static_cast<char>(byte);
        } else {
            ADD_FAILURE() << "byte " << int{byte} << " at offset " << i << " after line "
                          << lines.size();
        }
    }
    return lines;
}

TEST(sample, is_dos_text_of_printable_lines_with_the_mark_at_the_end)
{
    std::vector<std::string> lines = well_formed_lines(sample_bytes());
    EXPECT_GE(lines.size(), 100u);
    std::set<std::string> seen;
    for (const auto& line : lines) {
        EXPECT_FALSE(line.empty()) << "after line " << seen.size();
        EXPECT_LT(line.size(), 499u) << line; // read whole, not in pieces
        EXPECT_TRUE(seen.insert(line).second) << "twice: " << line;
    }
}

TEST(sample, the_program_reads_back_every_line_and_nothing_more)
{
    std::string bytes = sample_bytes();
    std::vector<std::string> expected = well_formed_lines(bytes);
    memory_platform system(bytes);
    unsigned char buffer[4 * block_size];
    text_reader input(system, buffer, sizeof buffer);
    char line[500];
    std::vector<std::string> read;
    while (input.read_line(line, sizeof line) == read_result::candidate) {
        std::string text = line;
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(text.back(), '\n') << text;
        text.pop_back();
        read.push_back(text);
    }
    EXPECT_EQ(read, expected);
}

} // namespace

// SPDX-License-Identifier: MIT
#include "core/text_stream.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_platform.hpp"
#include "test_text.hpp"

using namespace tazbel;
using tazbel::testing::block;
using tazbel::testing::memory_platform;
using tazbel::testing::repeat;

namespace {

// Reads in-memory files line by line and compares the whole sequence of answers with a table.
// read_all turns the reader's answers into strings, so one vector comparison covers a case. The
// table runs under six pairings of buffer size and read size, which must all give the same
// results. A second test watches how far the file is read once its data has ended.
const std::string end = "<end>";
const std::string error = "<error>";

// Every result of the line read, in order, until the data has ended twice
// in a row or failed: candidates (as long as the reader says, NULs and all),
// "<end>" and "<error>".
std::vector<std::string> read_all(memory_platform& system, size_t buffer_size)
{
    std::vector<unsigned char> buffer(buffer_size);
    text_reader reader(system, buffer.data(), buffer.size());
    std::vector<std::string> results;
    char line[500];
    // A candidate sets the count back to 0, since an end need not be the last result: a mark first
    // in a later block can give an end and then more lines. The bound of 10000 stops the loop if
    // the reader never ends.
    for (int ends = 0; ends < 2 && results.size() < 10000;) {
        read_result result = reader.read_line(line, sizeof line);
        if (result == read_result::error) {
            results.push_back(error);
            break;
        }
        ends = result == read_result::end ? ends + 1 : 0;
        results.push_back(result == read_result::end ? end : std::string(line, reader.length()));
    }
    return results;
}

struct reading_case {
    const char* name;
    std::string data;
    std::vector<std::string> results;
    // The largest size_t is an offset no case's data reaches, so by default no read fails.
    size_t fail_at = static_cast<size_t>(-1);
};

const std::string hundred = repeat('y', 99) + "\n";
// These 500 bytes are twelve short of a 512-byte block: cases add 12 letters, or 11 and an LF, so
// that what follows begins the second block.
const std::string five_hundred = hundred + hundred + hundred + hundred + hundred;

// Lines are read into 500 bytes and a result holds at most 499: 498 bytes and LF come as one, 499
// bytes leave the LF for the next. A failed read loses the block it was filling, so "a\nb" failing
// at 3 gives only an error. It also loses an unfinished line: block("a\n") leaves 510 '#', of
// which 499 are returned and the last 11 are not.
const reading_case reading_cases[] = {
    {"empty file", "", {end, end}},
    {"LF lines", "a\nb\n", {"a\n", "b\n", end, end}},
    {"CR LF is LF", "a\r\nb\r\n", {"a\n", "b\n", end, end}},
    {"lone CR dropped", "a\rb\n\r", {"ab\n", end, end}},
    {"last line without LF", "a\nb", {"a\n", "b", end, end}},
    {"NULs are bytes of the line", std::string("\0a\0\n\0", 5),
        {std::string("\0a\0\n", 4), std::string(1, '\0'), end, end}},
    {"empty lines", "\n\r\n\n", {"\n", "\n", "\n", end, end}},
    {"0xFF is ordinary",
        "a\xFF"
        "b\n\xFF",
        {"a\xFF"
         "b\n",
            "\xFF", end, end}},
    {"mark after last LF", "a\nb\n\x1A", {"a\n", "b\n", end, end}},
    {"mark as first byte",
        "\x1A"
        "a\nb\n",
        {end, end}},
    {"mark ends a line",
        "a\nbc\x1A"
        "d\n",
        {"a\n", "bc", end, end}},
    {"block of only CRs is skipped", repeat('\r', 512) + "a\n", {"a\n", end, end}},
    {"only CRs before a mark end the data",
        "\r\r\x1A"
        "a\n",
        {end, end}},
    {"CR LF split across blocks", repeat('x', 9) + "\n" + repeat('y', 501) + "\r\nz\n",
        {repeat('x', 9) + "\n", repeat('y', 499), "yy\n", "z\n", end, end}},
    {"498 bytes and LF", repeat('x', 498) + "\n", {repeat('x', 498) + "\n", end, end}},
    {"499 bytes and LF", repeat('x', 499) + "\n", {repeat('x', 499), "\n", end, end}},
    {"500 bytes and LF", repeat('x', 500) + "\n", {repeat('x', 499), "x\n", end, end}},
    {"1000 bytes, no LF", repeat('x', 1000), {repeat('x', 499), repeat('x', 499), "xx", end, end}},
    {"CRs do not count toward the limit",
        [] {
            std::string text;
            for (int i = 0; i < 499; ++i)
                text += "x\r";
            // The text so far is 998 bytes, of which 499 are kept. The last CR is dropped too, and
            // the LF comes alone in the next result.
            return text + "\r\n";
        }(),
        {repeat('x', 499), "\n", end, end}},
    {"mark mid-block, line goes on in the next block",
        block("first\naaaaa\x1A"
              "dropped\n")
            + "bbbbb\n",
        {"first\n", "aaaaabbbbb\n", end, end}},
    {"mark first in a later block after a partial line",
        five_hundred + "abcdefghijkl"
            + block("\x1A"
                    "dropped\n")
            + "next\n",
        {hundred, hundred, hundred, hundred, hundred, "abcdefghijkl", "next\n", end, end}},
    {"mark first in a later block after a complete line",
        five_hundred + repeat('z', 11) + "\n"
            + block("\x1A"
                    "dropped\n")
            + "next\n",
        {hundred, hundred, hundred, hundred, hundred, repeat('z', 11) + "\n", end, "next\n", end,
            end}},
    {"CRs then a mark first in a later block",
        five_hundred + repeat('z', 11) + "\n" + block("\r\r\r\x1A") + "next\n",
        {hundred, hundred, hundred, hundred, hundred, repeat('z', 11) + "\n", end, "next\n", end,
            end}},
    {"read error at once", "a\n", {error}, 0},
    {"read error after a short first block", "a\nb", {error}, 3},
    {"read error after whole blocks", block("a\n"), {"a\n", repeat('#', 499), error}, 512},
    {"read error cuts its block short", block("a\nb\n") + "c\n" + repeat('d', 100),
        {"a\n", "b\n", repeat('#', 499), error}, 600},
};

TEST(text_reader, decodes_dos_text_the_same_for_every_read_size)
{
    struct {
        size_t buffer;
        size_t largest_read;
    } configurations[] = {
        {512, static_cast<size_t>(-1)},
        {512, 1},
        {2048, 100},
        // A block and a part of one: the reader takes the whole block alone.
        {1000, 700},
        {65536, static_cast<size_t>(-1)},
        {65536, 7},
    };
    for (const auto& c : reading_cases)
        for (const auto& configuration : configurations) {
            memory_platform system(c.data);
            system.fail_at = c.fail_at;
            system.largest_read = configuration.largest_read;
            EXPECT_EQ(read_all(system, configuration.buffer), c.results)
                << c.name << ", buffer " << configuration.buffer << ", reads of at most "
                << configuration.largest_read;
        }
}

TEST(text_reader, stops_reading_the_file_at_the_end_of_its_data)
{
    // The CR padding adds nothing to a line, so the answer after "a\n" depends on the second
    // block, which starts with the mark.
    memory_platform system(block("a\n", '\r') + block("\x1A") + "b\n");
    // With room for one block only, a read cannot fetch the third block along with the second.
    std::vector<unsigned char> buffer(block_size);
    text_reader reader(system, buffer.data(), buffer.size());
    char line[500];
    ASSERT_EQ(reader.read_line(line, sizeof line), read_result::candidate);
    ASSERT_EQ(reader.read_line(line, sizeof line), read_result::end);
    EXPECT_EQ(system.position, 2 * block_size); // the block after the mark is not read
}

} // namespace

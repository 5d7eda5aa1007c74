// SPDX-License-Identifier: MIT
#include "core/output_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "memory_platform.hpp"

using namespace tazbel;
using tazbel::testing::memory_platform;

namespace {

TEST(output_writer, writes_lf_as_the_line_ends_ask)
{
    struct {
        const char* text;
        line_ends ends;
        std::string written;
    } cases[] = {
        {"", line_ends::dos, ""},
        {"a\n", line_ends::dos, "a\r\n"},
        {"\n\n", line_ends::dos, "\r\n\r\n"},
        {"a\rb", line_ends::dos, "a\rb"},
        {"no line end", line_ends::dos, "no line end"},
        {"Memory fault -- core dumped\n", line_ends::dos, "Memory fault -- core dumped\r\n"},
        {"a\n\n", line_ends::as_written, "a\n\n"},
        {"a\r\n", line_ends::as_written, "a\r\n"},
    };
    for (const auto& c : cases) {
        memory_platform system;
        char buffer[16];
        output_writer writer(system, buffer, sizeof buffer, c.ends);
        EXPECT_TRUE(writer.write(c.text));
        EXPECT_TRUE(writer.flush());
        EXPECT_EQ(system.output, c.written) << c.text;
    }
}

TEST(output_writer, writes_text_longer_than_its_buffer_in_buffers)
{
    std::string text, expected;
    for (int i = 0; i < 700; ++i) {
        text += "ab\n";
        expected += "ab\r\n";
    }
    memory_platform system;
    char buffer[1000];
    output_writer writer(system, buffer, sizeof buffer, line_ends::dos);
    writer.write(text.c_str());
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(system.output, expected);
    // 2,800 bytes in writes of a full buffer, less a byte where the next
    // CR LF pair would not fit.
    EXPECT_EQ(system.output_writes, 3);
}

TEST(output_writer, counts_the_bytes_given_nuls_among_them)
{
    memory_platform system;
    char buffer[4];
    output_writer writer(system, buffer, sizeof buffer, line_ends::as_written);
    EXPECT_TRUE(writer.write("a\0b\n", 4));
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(system.output, std::string("a\0b\n", 4));
}

TEST(output_writer, reports_a_failed_write_and_writes_nothing_after_it)
{
    memory_platform system;
    system.output_fails = true;
    char buffer[16];
    output_writer writer(system, buffer, sizeof buffer, line_ends::dos);
    writer.write("a\n");
    EXPECT_FALSE(writer.flush());
    EXPECT_TRUE(writer.failed());
    EXPECT_FALSE(writer.flush());
    // The system would take more bytes now: none go, so that the output has
    // no hole where the lost ones were.
    system.output_fails = false;
    EXPECT_FALSE(writer.write("b\n"));
    EXPECT_FALSE(writer.flush());
    EXPECT_EQ(system.output, "");

    // A write that fails as the buffer fills, in the middle of a text.
    memory_platform full;
    full.output_fails = true;
    char small[4];
    output_writer cut_short(full, small, sizeof small, line_ends::as_written);
    EXPECT_FALSE(cut_short.write("abcdef"));
    full.output_fails = false;
    EXPECT_FALSE(cut_short.flush());
    EXPECT_EQ(full.output, "");
}

} // namespace

// SPDX-License-Identifier: MIT
// What tazbel-chances writes: its numbers, and the names in its
// diagnostics, quoted as the GNU tools quote them and shortened to keep
// the reason.
#include "output.hpp"

#include <string.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chance_tables.hpp"

#include "memory_platform.hpp"

using namespace tazbel;
using namespace tazbel::chances;
using tazbel::testing::memory_platform;

namespace {

TEST(report_error_about, quotes_a_name_as_the_shell_would_read_it_back)
{
    struct {
        std::string name;
        bool always;
        std::string shown;
    } cases[] = {
        {"tazbel.dat", false, "tazbel.dat"},
        {"/home/a-b_c/x%y+z,1@2:3", false, "/home/a-b_c/x%y+z,1@2:3"},
        {"tazbel.dat", true, "'tazbel.dat'"},
        {"", false, "''"},
        {"John Smith", false, "'John Smith'"},
        {"it's", false, "'it'\\''s'"},
        {"C:\\users\\x", false, "'C:\\users\\x'"},
        {"\x1b[31mRED", true, "''$'\\033''[31mRED'"},
        {"a\nb\tc", false, "'a'$'\\n''b'$'\\t''c'"},
        {"two\x01\x02", false, "'two'$'\\001\\002'"},
        {"del\x7f", false, "'del'$'\\177'"},
        // UTF-8 prints as it is, but not a C1 control, a lone byte or a
        // sequence cut short.
        {"\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9", false,
            "\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9"},
        {"\xc2\x85", false, "''$'\\302\\205'"},
        {"\xff", false, "''$'\\377'"},
        {"\xe2\x82", false, "''$'\\342\\202'"},
        {"\xc2\xa0", false, "\xc2\xa0"},
        {"\xd0\x94 x", false, "'\xd0\x94 x'"},
        {"ab\xd0\x94", true, "'ab\xd0\x94'"},
        // The bounds of every length of sequence: the first and last code
        // points of each, the overlong forms below them, the surrogates
        // D800 to DFFF, and nothing past 10FFFF nor from the lead bytes C0,
        // C1 and F5 on.
        {"\xdf\xbf", false, "\xdf\xbf"},
        {"\xc1\xbf", false, "''$'\\301\\277'"},
        {"\xe0\xa0\x80", false, "\xe0\xa0\x80"},
        {"\xe0\x9f\xbf", false, "''$'\\340\\237\\277'"},
        {"\xed\x9f\xbf", false, "\xed\x9f\xbf"},
        {"\xed\xa0\x80", false, "''$'\\355\\240\\200'"},
        {"\xed\xbf\xbf", false, "''$'\\355\\277\\277'"},
        {"\xee\x80\x80", false, "\xee\x80\x80"},
        {"\xef\xbf\xbd", false, "\xef\xbf\xbd"},
        {"\xf0\x90\x80\x80", false, "\xf0\x90\x80\x80"},
        {"\xf0\x8f\xbf\xbf", false, "''$'\\360\\217\\277\\277'"},
        {"\xf4\x8f\xbf\xbf", false, "\xf4\x8f\xbf\xbf"},
        {"\xf4\x90\x80\x80", false, "''$'\\364\\220\\200\\200'"},
        {"\xf5\x80\x80", false, "''$'\\365\\200\\200'"},
        {"\xc0\x80", false, "''$'\\300\\200'"},
        {"\xd0\xd0", false, "''$'\\320\\320'"},
        // The edges of the bytes that need no quotes, and of those that
        // print inside them.
        {"AZaz09", false, "AZaz09"},
        {"`", false, "'`'"},
        {"{", false, "'{'"},
        {"[", false, "'['"},
        {"a~", false, "'a~'"},
        {"\x1f", false, "''$'\\037'"},
        {"\a\b\v\f\r", false, "''$'\\a\\b\\v\\f\\r'"},
    };
    for (const auto& c : cases) {
        memory_platform system;
        report_error_about(system, c.name.c_str(), c.always, "why");
        EXPECT_EQ(system.errors, "tazbel-chances: " + c.shown + ": why\n") << c.shown;
    }
}

TEST(report_error_about, shortens_a_long_name_in_its_middle_to_keep_the_reason)
{
    // The line holds 1024 bytes: 16 for "tazbel-chances: ", 2 for ": ",
    // the reason and the LF, and the rest for the name.
    const std::string reason = "File name too long";
    const size_t room = 1024 - 16 - 2 - reason.size() - 1;
    for (size_t length : {room - 1, room, room + 1, size_t{5000}}) {
        const std::string name = "a" + std::string(length - 2, 'm') + "z";
        memory_platform system;
        report_error_about(system, name.c_str(), false, reason.c_str());
        const std::string& line = system.errors;
        EXPECT_LE(line.size(), 1024u) << length;
        EXPECT_EQ(line.substr(line.size() - reason.size() - 1), reason + "\n") << length;
        const bool whole = length < room;
        EXPECT_EQ(line.find(name) != std::string::npos, whole) << length;
        EXPECT_EQ(line.find("...") != std::string::npos, !whole) << length;
        EXPECT_EQ(line.rfind("tazbel-chances: amm", 0), 0u) << length;
        EXPECT_NE(line.find("mmz: " + reason), std::string::npos) << length;
    }
    // A UTF-8 character is never cut in two: the head keeps the characters
    // that end by half the bytes kept, the tail those that start from there
    // on.  With "why", 1002 bytes are left for the name and its "...".
    struct {
        const char* character;
        size_t count, head, tail;
    } characters[] = {
        {"\xd0\x94", 1000, 249, 250},
        {"\xe2\x82\xac", 700, 166, 166},
        {"\xf0\x90\x80\x80", 500, 124, 125},
    };
    for (const auto& c : characters) {
        auto times = [&](size_t count) {
            std::string text;
            for (size_t i = 0; i < count; ++i)
                text += c.character;
            return text;
        };
        memory_platform system;
        report_error_about(system, times(c.count).c_str(), false, "why");
        EXPECT_EQ(
            system.errors, "tazbel-chances: " + times(c.head) + "..." + times(c.tail) + ": why\n")
            << c.character;
    }
}

// A run of continuation bytes longer than a character's is no character:
// it is cut at most three bytes before the half kept, and so keeps a head.
TEST(report_error_about, cuts_a_run_of_stray_continuation_bytes_where_it_stands)
{
    const std::string name = "x" + std::string(2000, '\x80') + "y";
    memory_platform system;
    report_error_about(system, name.c_str(), false, "why");
    auto stray = [](size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += "\\200";
        return text;
    };
    // Of the 2002 bytes, 248 are kept: the head is cut three bytes before
    // byte 124, after "x" and 120 of them, the tail three bytes before the
    // last 124, and holds 126 of them and "y"; 1023 bytes in all.
    EXPECT_EQ(system.errors,
        "tazbel-chances: 'x'$'" + stray(120) + "'...''$'" + stray(126) + "''y': why\n");
}

TEST(report_error_about, keeps_the_most_of_a_quoted_name_that_fits)
{
    // The line's 1024 bytes, its LF among them: 16 + 2 + 1 for the name
    // and the reason's, 940 for the reason leave 65 for the name, which
    // is shorter.  Each part of a shortened name is quoted alone, the
    // name's own quote as '\''.  The name lies after other words, as in
    // argv: only its own bytes are read.
    const std::string words = std::string(1100, '\x01') + '\0' + "'" + std::string(1000, 'm') + "z";
    const char* name = words.c_str() + 1101;
    struct {
        size_t reason, kept;
    } cases[] = {
        {940, 26}, // 32 + 3 + 29 = 64 bytes
        {941, 25}, // 64 bytes would fill the 64 left: 62
        {5000, 25}, // the least left to a name: 64
    };
    for (const auto& c : cases) {
        const std::string reason(c.reason, 'r');
        memory_platform system;
        report_error_about(system, name, false, reason.c_str());
        const std::string subject
            = "''\\''" + std::string(c.kept, 'm') + "'...'" + std::string(c.kept, 'm') + "z'";
        std::string line = "tazbel-chances: " + subject;
        line += ": " + reason + "\n";
        EXPECT_EQ(system.errors, line.size() <= 1024 ? line : line.substr(0, 1023) + "\n")
            << c.reason;
    }
}

TEST(output, formats_every_number_it_prints)
{
    memory_platform system;
    output out(system, line_ends::as_written);
    out.number(0);
    out.text("|");
    out.number(18446744073709551615u, 22);
    out.text("|");
    out.decimal(4922, 4);
    out.text("|");
    out.decimal(153, 7, 10);
    out.text("|");
    out.decimal(10000, 4);
    out.text("|");
    out.scientific(1933, 3, -1330);
    out.text("|");
    out.scientific(1000, 3, 1, 12);
    out.text("|");
    out.scientific(9999, 3, -5);
    out.text("|");
    out.scientific(5000, 3, 0);
    out.text("|");
    out.scientific(1234, 3, -1);
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(system.output,
        "0|  18446744073709551615|0.4922| 0.0000153|1.0000|1.933e-1330|"
        "   1.000e+01|9.999e-05|5.000e+00|1.234e-01");
    EXPECT_EQ(rounded_fraction(1, 2, 0), 1u); // a half up
    EXPECT_EQ(rounded_fraction(2048, 65536, 4), 313u);
    EXPECT_EQ(rounded_fraction(32255, 65536, 4), 4922u);
}

TEST(text_builder, keeps_what_fits_and_ends_with_a_nul)
{
    // Room for 12 bytes of a larger buffer: 11 and the NUL.
    char buffer[16];
    memset(buffer, 'x', sizeof buffer);
    text_builder text(buffer, 12);
    EXPECT_STREQ(text.c_str(), "");
    text.text("abc").number(18446744073709551615u);
    EXPECT_STREQ(text.c_str(), "abc18446744");
    char wide[32];
    EXPECT_STREQ(text_builder(wide, sizeof wide).number(18446744073709551615u).c_str(),
        "18446744073709551615");
}

TEST(output, writes_dos_line_ends_where_asked)
{
    memory_platform system;
    output out(system, line_ends::dos);
    out.text("a\nb\n");
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(system.output, "a\r\nb\r\n");
}

// A terminal whose clock the test sets, or moves on by tick at every
// reading.
class clock_tool final : public tool_system {
public:
    bool open_standard_input() override { return true; }
    uint64_t size_of(const char*) override { return 0; }
    bool error_is_terminal() override { return error_terminal; }
    bool output_is_terminal() override { return output_terminal; }
    uint64_t milliseconds() override
    {
        const uint64_t time = now;
        now += tick;
        return time;
    }

    bool error_terminal = true;
    bool output_terminal = false;
    uint64_t now = 0;
    uint64_t tick = 0;
};

// The progress line as it is written, and as it is cleared.
std::string shown(const std::string& text)
{
    return "\rtazbel-chances: " + text;
}

std::string cleared(const std::string& text)
{
    return "\r" + std::string(strlen("tazbel-chances: ") + text.size(), ' ') + "\r";
}

TEST(progress_line, tells_long_work_by_its_clock)
{
    enum action { advance, stop, output, error };
    struct step {
        action what;
        uint64_t at = 0; // milliseconds; 0: the clock as it was
        uint64_t done = 0;
    };
    struct {
        const char* name;
        uint64_t total;
        const char* unit;
        uint64_t scale;
        uint64_t started;
        std::vector<step> steps;
        std::string errors;
        bool error_terminal = true;
        bool output_terminal = false;
    } cases[] = {
        // The clock is looked at after 1 unit, then, while no time passes,
        // after twice as many: 3.  97 lines left at 3 in 1000 ms: 32.3 s,
        // shown rounded up.
        {"no time passing", 100, "lines listed", 1, 0,
            {{advance, 0, 1}, {advance, 1000, 2}, {advance, 1000, 3}, {stop, 1000}},
            shown("3 of 100 lines listed, about 33 s left")
                + cleared("3 of 100 lines listed, about 33 s left")},
        // Then every tenth of a second at the rate so far, and one more:
        // 10 in 300 ms, 3 in 100 ms, so at 14; 14 in 600 ms, at 17.  Nothing
        // before half a second, and then not within 250 ms of the last.
        {"the rate", 1000, "lines listed", 1, 10000,
            {{advance, 10300, 10}, {advance, 10600, 13}, {advance, 10600, 14}, {advance, 10849, 17},
                {advance, 10850, 20}, {stop, 10850}},
            shown("14 of 1000 lines listed, about 43 s left")
                + shown("20 of 1000 lines listed, about 42 s left")
                + cleared("20 of 1000 lines listed, about 42 s left")},
        {"half a second", 1000, "lines listed", 1, 0,
            {{advance, 499, 1}, {advance, 500, 2}, {stop, 500}},
            shown("2 of 1000 lines listed, about 250 s left")
                + cleared("2 of 1000 lines listed, about 250 s left")},
        // 1 in 1 ms: the next look at 102.
        {"a millisecond", 1000, "lines listed", 1, 0,
            {{advance, 1, 1}, {advance, 600, 101}, {advance, 600, 102}, {stop, 600}},
            shown("102 of 1000 lines listed, about 6 s left")
                + cleared("102 of 1000 lines listed, about 6 s left")},
        // A shorter line covers the longer one's last byte with a space;
        // once shown, the line is told to the end.
        {"the end", 100, "lines listed", 1, 0,
            {{advance, 2000, 10}, {advance, 2500, 50}, {advance, 2800, 90}, {stop, 2800}},
            shown("10 of 100 lines listed, about 18 s left")
                + shown("50 of 100 lines listed, about 3 s left") + " "
                + shown("90 of 100 lines listed, about 1 s left")
                + cleared("90 of 100 lines listed, about 1 s left")},
        // And past it, a file that grew, with no time left.
        {"past the whole", 900, "lines listed", 1, 0,
            {{advance, 500, 300}, {advance, 800, 1000}, {stop, 800}},
            shown("300 of 900 lines listed, about 1 s left")
                + shown("1000 of 900 lines listed, about 0 s left")
                + cleared("1000 of 900 lines listed, about 0 s left")},
        // Work that ends within half a second of the first look is not
        // told: 499 ms left; 500 ms are.
        {"499 ms left", 3, "lines listed", 1, 0, {{advance, 998, 2}, {stop, 998}}, ""},
        {"500 ms left", 2, "lines listed", 1, 0, {{advance, 500, 1}, {stop, 500}},
            shown("1 of 2 lines listed, about 1 s left")
                + cleared("1 of 2 lines listed, about 1 s left")},
        {"in MiB", 10 << 20, "MiB read", 1 << 20, 0,
            {{advance, 1000, (1 << 20) - 1}, {advance, 1000, 2 << 20}, {stop, 1000}},
            shown("2 of 10 MiB read, about 4 s left")
                + cleared("2 of 10 MiB read, about 4 s left")},
        {"no whole known", 0, "MiB read", 1 << 20, 0, {{advance, 1000, 3 << 20}, {stop, 1000}},
            shown("3 MiB read") + cleared("3 MiB read")},
        {"the longest numbers", UINT64_MAX, "lines listed", 1, 0,
            {{advance, 1000, 10000000000000000000u}, {stop, 1000}},
            shown("10000000000000000000 of 18446744073709551615 lines listed, about 1 s left")
                + cleared(
                    "10000000000000000000 of 18446744073709551615 lines listed, about 1 s left")},
        // Cleared before a diagnostic, and before output on the same
        // terminal; nothing after stop.
        {"output on the terminal", 100, "lines listed", 1, 0,
            {{advance, 1000, 10}, {output}, {advance, 1500, 20}, {error}, {stop},
                {advance, 3000, 30}},
            shown("10 of 100 lines listed, about 9 s left")
                + cleared("10 of 100 lines listed, about 9 s left")
                + shown("20 of 100 lines listed, about 6 s left")
                + cleared("20 of 100 lines listed, about 6 s left") + "e\n",
            true, true},
        {"output elsewhere", 100, "lines listed", 1, 0,
            {{advance, 1000, 10}, {output}, {advance, 1500, 20}, {stop}},
            shown("10 of 100 lines listed, about 9 s left")
                + shown("20 of 100 lines listed, about 6 s left")
                + cleared("20 of 100 lines listed, about 6 s left")},
        {"no terminal", 100, "lines listed", 1, 0,
            {{advance, 1000, 10}, {advance, 2000, 50}, {error}, {stop}}, "e\n", false},
    };
    for (const auto& c : cases) {
        memory_platform system;
        clock_tool tool;
        tool.error_terminal = c.error_terminal;
        tool.output_terminal = c.output_terminal;
        tool.now = c.started;
        progress_line progress(system, tool);
        progress.start(c.total, c.unit, c.scale);
        for (const step& s : c.steps) {
            tool.now = s.at != 0 ? s.at : tool.now;
            if (s.what == advance)
                progress.advance(s.done);
            else if (s.what == stop)
                progress.stop();
            else if (s.what == output)
                EXPECT_TRUE(progress.write_output("x\n", 2)) << c.name;
            else
                EXPECT_TRUE(progress.write_error("e\n", 2)) << c.name;
        }
        EXPECT_EQ(system.errors, c.errors) << c.name;
        const auto outputs = std::count_if(
            c.steps.begin(), c.steps.end(), [](const step& s) { return s.what == output; });
        EXPECT_EQ(system.output.size(), 2 * static_cast<size_t>(outputs)) << c.name;
    }
}

TEST(progress_line, tells_how_far_a_listing_has_gone)
{
    // A second at every look: 4096 lines in 1000 ms leave 5904 for 1.4 s,
    // then 8192 in 2000 ms, 1808 for 0.4 s.  The listing looks at its
    // 4096th line first.
    for (figures kind : {figures::real, figures::ideal}) {
        memory_platform system;
        clock_tool tool;
        tool.tick = 1000;
        progress_line progress(system, tool);
        output out(progress, line_ends::as_written);
        list_every_line(out, progress, kind, 10000);
        ASSERT_TRUE(out.flush());
        EXPECT_EQ(system.errors,
            shown("4096 of 10000 lines listed, about 2 s left")
                + shown("8192 of 10000 lines listed, about 1 s left")
                + cleared("8192 of 10000 lines listed, about 1 s left"));
        EXPECT_EQ(std::count(system.output.begin(), system.output.end(), '\n'), 10001);
    }
}

} // namespace

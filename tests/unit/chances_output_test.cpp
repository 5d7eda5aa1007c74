// SPDX-License-Identifier: MIT
// What tazbel-chances writes: its numbers, and the names in its
// diagnostics, quoted as the GNU tools quote them and shortened to keep
// the reason.
#include "output.hpp"

#include <gtest/gtest.h>

#include <string>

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
    // A UTF-8 character is never cut in two.
    std::string cyrillic;
    for (int i = 0; i < 1000; ++i)
        cyrillic += "\xd0\x94";
    memory_platform system;
    report_error_about(system, cyrillic.c_str(), false, "why");
    EXPECT_NE(system.errors.find("\xd0\x94...\xd0\x94"), std::string::npos);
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
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(system.output,
        "0|  18446744073709551615|0.4922| 0.0000153|1.0000|1.933e-1330|   1.000e+01|9.999e-05");
    EXPECT_EQ(rounded_fraction(1, 2, 0), 1u); // a half up
    EXPECT_EQ(rounded_fraction(2048, 65536, 4), 313u);
    EXPECT_EQ(rounded_fraction(32255, 65536, 4), 4922u);
}

TEST(output, writes_dos_line_ends_where_asked)
{
    memory_platform system;
    output out(system, line_ends::dos);
    out.text("a\nb\n");
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(system.output, "a\r\nb\r\n");
}

} // namespace

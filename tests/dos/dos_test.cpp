// SPDX-License-Identifier: MIT
// TAZBEL.COM under DOSBox.  A DOSBox session takes most of a second, so one
// session runs a whole table of cases from a batch file, each case in a
// folder of its own.  DOSBox itself always exits with 0: the batch turns
// each status of the program into a file through IF ERRORLEVEL labels.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/portable_pass.hpp"
#include "core/tazbel.hpp"
#include "memory_platform.hpp"
#include "platform_cases.hpp"
#include "test_text.hpp"

namespace {

using tazbel::testing::numbered_lines;
using tazbel::testing::read_file;
using tazbel::testing::write_file;

// ctest counts the run as skipped, not passed, when DOSBox is missing.
constexpr int skipped_status = 77;

const char failure_message[] = "Memory fault -- core dumped\r\n";

enum class data_file { present, missing, folder };

struct dos_case {
    std::string name;
    std::string data;
    std::string arguments{};
    data_file file = data_file::present;
};

struct dos_result {
    std::string output;
    std::string status; // "0", "1", or "2 or more"
};

// What PROBE.COM saw: the prefix segment, and the DOS clock's registers.
struct probe_reading {
    unsigned prefix_segment = 0, hour_minute = 0, second_hundredths = 0, year = 0, month_day = 0;
};

bool installed(const char* program)
{
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A folder mounted as C: with the two programs, cases and a batch that runs
// them in order.  Names are 8.3 and upper case, as DOS makes them.
class dos_session {
public:
    dos_session()
    {
        char name[] = "/tmp/tazbel-dos-XXXXXX";
        if (mkdtemp(name) == nullptr)
            ADD_FAILURE() << "mkdtemp";
        folder = name;
        write_file(folder + "/TAZBEL.COM", read_file(TAZBEL_COM));
        write_file(folder + "/PROBE.COM", read_file(DOS_PROBE));
        batch = "@echo off\r\n";
    }

    ~dos_session()
    {
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    void add(const dos_case& c)
    {
        std::string n = std::to_string(++cases);
        std::string case_folder = folder + "/C" + n;
        std::string command = "mkdir '" + case_folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        if (c.file == data_file::present)
            write_file(case_folder + "/tazbel.dat", c.data);
        if (c.file == data_file::folder) {
            EXPECT_EQ(std::system((command + "/tazbel.dat").c_str()), 0);
        }
        // A redirection in an IF that does not hold still empties its
        // file, so every status has a label of its own.
        batch += "cd \\C" + n + "\r\n";
        batch += "\\TAZBEL.COM " + c.arguments + " > \\R" + n + ".OUT\r\n";
        batch += "if errorlevel 2 goto X" + n + "\r\n";
        batch += "if errorlevel 1 goto E" + n + "\r\n";
        batch += "echo 0 > \\S" + n + ".OUT\r\n";
        batch += "goto D" + n + "\r\n";
        batch += ":E" + n + "\r\n";
        batch += "echo 1 > \\S" + n + ".OUT\r\n";
        batch += "goto D" + n + "\r\n";
        batch += ":X" + n + "\r\n";
        batch += "echo 2 or more > \\S" + n + ".OUT\r\n";
        batch += ":D" + n + "\r\n";
    }

    void probe() { batch += "\\PROBE.COM > \\P" + std::to_string(++probes) + ".OUT\r\n"; }

    // Runs the batch in DOSBox, headless and under a time limit; with a
    // fixed clock, faketime starts the host clock, and so DOS's, there.
    ::testing::AssertionResult run(const std::string& fixed_clock = "")
    {
        write_file(folder + "/RUN.BAT", batch);
        write_file(folder + "/DOSBOX.CNF",
            "[cpu]\ncycles=max\n"
            "[mixer]\nnosound=true\n"
            "[midi]\nmpu401=none\nmididevice=none\n"
            "[speaker]\npcspeaker=false\n"
            "[sblaster]\nsbtype=none\n"
            "[gus]\ngus=false\n"
            "[autoexec]\nmount c \""
                + folder + "\"\nc:\ncall \\RUN.BAT\nexit\n");
        // DOSBox sets the DOS clock from the host's local time: UTC here.
        std::string command = "cd '" + folder
            + "' && TZ=UTC SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
              "timeout 120 ";
        if (!fixed_clock.empty())
            command += "faketime '" + fixed_clock + "' ";
        command += "dosbox -conf DOSBOX.CNF > dosbox.log 2>&1";
        if (std::system(command.c_str()) != 0)
            return ::testing::AssertionFailure() << "dosbox failed or timed out:\n"
                                                 << read_file(folder + "/dosbox.log");
        return ::testing::AssertionSuccess();
    }

    dos_result result(int n) const
    {
        std::string status = read_file(folder + "/S" + std::to_string(n) + ".OUT");
        while (!status.empty()
            && (status.back() == '\n' || status.back() == '\r' || status.back() == ' '))
            status.pop_back();
        return {read_file(folder + "/R" + std::to_string(n) + ".OUT"), status};
    }

    probe_reading reading(int n) const
    {
        probe_reading r;
        std::string text = read_file(folder + "/P" + std::to_string(n) + ".OUT");
        if (std::sscanf(text.c_str(), "%x %x %x %x %x", &r.prefix_segment, &r.hour_minute,
                &r.second_hundredths, &r.year, &r.month_day)
            != 5)
            ADD_FAILURE() << "PROBE.COM printed \"" << text << "\"";
        return r;
    }

private:
    std::string folder;
    std::string batch;
    int cases = 0;
    int probes = 0;
};

TEST(dos_program, prints_a_line_or_the_failure_message)
{
    struct {
        dos_case input;
        dos_result expected;
    } cases[] = {
        {{"no data file", "", "", data_file::missing}, {failure_message, "1"}},
        {{"a folder named tazbel.dat", "", "", data_file::folder}, {failure_message, "1"}},
        {{"empty file", ""}, {"", "0"}},
        {{"one line", "a\n"}, {"a\r\n", "0"}},
        {{"one line, DOS text with a mark", "a\r\n\x1A"}, {"a\r\n", "0"}},
        {{"last line without LF", "a"}, {"a", "0"}},
        {{"mark as first byte",
             "\x1A"
             "a\n"},
            {"", "0"}},
        {{"arguments", "a\n", "-h /? --version tazbel.dat"}, {"a\r\n", "0"}},
        {{"arguments, no data file", "", "tazbel.dat", data_file::missing}, {failure_message, "1"}},
    };
    dos_session session;
    for (const auto& c : cases)
        session.add(c.input);
    const std::string lines = numbered_lines(20, "\r\n");
    session.add({"twenty CR LF lines", lines});
    ASSERT_TRUE(session.run());

    int n = 0;
    for (const auto& c : cases) {
        dos_result result = session.result(++n);
        EXPECT_EQ(result.output, c.expected.output) << c.input.name;
        EXPECT_EQ(result.status, c.expected.status) << c.input.name;
    }
    dos_result pick = session.result(++n);
    EXPECT_EQ(pick.status, "0");
    EXPECT_EQ(pick.output.substr(0, 5), "line ") << pick.output;
    EXPECT_NE(lines.find(pick.output), std::string::npos) << pick.output;
}

TEST(dos_program, carries_its_identification)
{
    EXPECT_NE(read_file(TAZBEL_COM).find("@(#)tazbel " TAZBEL_VERSION), std::string::npos);
}

// A DOS clock fixed through faketime, and how far behind UTC it is there.
struct fixed_clock {
    const char* name;
    const char* local_time;
    int hours_behind_utc;
};

void PrintTo(const fixed_clock& clock, std::ostream* out)
{
    *out << clock.local_time;
}

class dos_program_with_fixed_clock : public ::testing::TestWithParam<fixed_clock> { };

// The line the core picks on the host for this data file, this clock and
// this process number: what TAZBEL.COM must print.
dos_result host_pick(const std::string& data, uint32_t clock, uint16_t process)
{
    tazbel::testing::memory_platform system(data);
    system.clock = clock;
    system.process = process;
    int status = tazbel::run(system, tazbel::portable_pass());
    return {system.output, std::to_string(status)};
}

TEST_P(dos_program_with_fixed_clock, picks_the_line_the_core_picks_for_that_seed)
{
    ASSERT_TRUE(installed("faketime")) << "faketime fixes the DOS clock: apt-get install faketime";

    // The files every platform's tests run, and arguments, which change
    // nothing.
    std::vector<dos_case> cases;
    for (const auto& file : tazbel::testing::platform_files())
        cases.push_back({file.name, file.data});
    cases.push_back({"arguments", numbered_lines(50), "-h /? --version tazbel.dat"});
    dos_session session;
    session.probe();
    for (const auto& c : cases)
        session.add(c);
    session.probe();

    // faketime starts the host clock at the fixed time and lets it run;
    // DOSBox takes up to a second or so to read it, and the DOS clock then
    // runs on.  PROBE.COM, run before and after the cases, shows the second
    // TAZBEL.COM read, and the prefix segment it got.  A session that ran
    // across the turn of a second is run again.
    probe_reading before, after;
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(session.run(GetParam().local_time));
        before = session.reading(1);
        after = session.reading(2);
        if (before.second_hundredths >> 8 == after.second_hundredths >> 8)
            break;
    }
    struct tm fields = {};
    ASSERT_NE(strptime(GetParam().local_time, "%Y-%m-%d %H:%M:%S", &fields), nullptr);
    for (const probe_reading& r : {before, after}) {
        EXPECT_EQ(r.prefix_segment, before.prefix_segment);
        EXPECT_EQ(r.year, static_cast<unsigned>(fields.tm_year + 1900));
        EXPECT_EQ(r.month_day, static_cast<unsigned>((fields.tm_mon + 1) << 8 | fields.tm_mday));
        EXPECT_EQ(r.hour_minute, static_cast<unsigned>(fields.tm_hour << 8 | fields.tm_min));
        EXPECT_EQ(r.second_hundredths >> 8, before.second_hundredths >> 8);
    }
    fields.tm_sec = static_cast<int>(before.second_hundredths >> 8);
    ASSERT_LT(fields.tm_sec, 10) << "the DOS clock did not start at the fixed time";

    auto clock = static_cast<uint32_t>(
        timegm(&fields) + static_cast<time_t>(GetParam().hours_behind_utc) * 3600);
    auto process = static_cast<uint16_t>(before.prefix_segment);
    int n = 0;
    bool an_hour_off_differs = false;
    for (const auto& c : cases) {
        dos_result expected = host_pick(c.data, clock, process);
        dos_result result = session.result(++n);
        EXPECT_EQ(result.output, expected.output) << c.name;
        EXPECT_EQ(result.status, expected.status) << c.name;
        for (uint32_t wrong_clock : {clock - 3600, clock + 3600})
            an_hour_off_differs
                |= host_pick(c.data, wrong_clock, process).output != expected.output;
    }
    // Otherwise these files could not tell a wrong time zone or summer hour.
    EXPECT_TRUE(an_hour_off_differs);
}

INSTANTIATE_TEST_SUITE_P(clocks, dos_program_with_fixed_clock,
    ::testing::Values(fixed_clock{"summer", "2024-07-04 12:00:00", 4},
        // The DOS libraries' summer time
        // began in April, not in March.
        fixed_clock{"standard", "2024-03-20 12:00:00", 5}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv)
{
    if (!installed("dosbox")) {
        std::puts("dosbox is not installed: TAZBEL.COM is not tested (apt-get install dosbox)");
        return skipped_status;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

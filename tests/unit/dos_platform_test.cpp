// SPDX-License-Identifier: MIT
// The DOS platform on the host, its int 21h calls answered by the test in
// DOS's place: the errors and short writes that DOS gives and DOSBox cannot
// be made to give.
#include "dos/dos_platform.hpp"

#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/line_selection.hpp"
#include "core/portable_pass.hpp"
#include "core/tazbel.hpp"
#include "dos/dos_clock.hpp"
#include "reference_model.hpp"
#include "scripted_faults.hpp"
#include "test_text.hpp"

namespace {

using tazbel::dos::dos_function;
using tazbel::dos::local_time;
using tazbel::dos::registers;
using tazbel::testing::numbered_lines;
using tazbel::testing::read_fails;
using tazbel::testing::reference_run;
using tazbel::testing::run_case;
using tazbel::testing::scripted_faults;
using tazbel::testing::writes_take;

constexpr uint16_t output_handle = 1;
constexpr uint16_t error_handle = 2;
// The standard handles take 0 to 4, so 5 cannot be mistaken for one of them when the reads check
// BX.
constexpr uint16_t data_handle = 5;
constexpr uint16_t file_not_found = 2;
constexpr uint16_t access_denied = 5;
constexpr uint16_t invalid_handle = 6;
// Chosen as a code without a message of its own: the run reports it as "Input/output error".
constexpr uint16_t general_failure = 0x1F;

// Shared by the scripted clock and chosen_line(): both must use the same time and prefix segment,
// or the expected line comes from another seed.
const local_time noon = {2024, 7, 4, 12, 0, 0};
constexpr uint16_t prefix_segment = 0x1234;

// A DOS with one file, tazbel.dat, and the standard handles, whose reads
// and writes fail or fall short as the faults say.
class scripted_dos final : public tazbel::dos::dos_platform {
public:
    std::string data;
    bool file_exists = true;
    // Consulted once for each read and each write, so a fault's place in the script is the ordinal
    // of the call.
    scripted_faults faults;
    // The clock's readings in turn, the last one repeated.
    std::vector<local_time> dates{noon};
    std::vector<local_time> times{noon};

    std::string output;
    std::string errors;
    // The count asked for in each call, noted even when the write fails or falls short; its size
    // is the number of write calls.
    std::vector<size_t> write_sizes;
    size_t largest_read = 0;

protected:
    // The function number is in AH, and a false return stands for the carry flag. Buffers come as
    // const for every function, so the read case casts that away to fill its own.
    bool call_dos(registers& r, const void* address) override
    {
        switch (static_cast<dos_function>(r.ax >> 8)) {
        case tazbel::dos::open_file:
            EXPECT_STREQ(static_cast<const char*>(address), "tazbel.dat");
            // Negating the uint16_t constant promotes it to int, so a missing file gives -2, which
            // answer() turns into AX = 2 and a false return.
            return answer(r, file_exists ? data_handle : -file_not_found);
        case tazbel::dos::read_file:
            return read(r, static_cast<unsigned char*>(const_cast<void*>(address)));
        case tazbel::dos::write_file:
            return write(r, static_cast<const char*>(address));
        case tazbel::dos::get_date: {
            const local_time& date = next(dates, date_readings);
            r.cx = date.year;
            // Month in DH and day in DL: 4 July is 0x0704.
            r.dx = static_cast<uint16_t>(date.month << 8 | date.day);
            return true;
        }
        case tazbel::dos::get_time: {
            const local_time& time = next(times, time_readings);
            r.cx = static_cast<uint16_t>(time.hour << 8 | time.minute);
            // Seconds go in DH; DL, the hundredths, stays 0.
            r.dx = static_cast<uint16_t>(time.second << 8);
            return true;
        }
        case tazbel::dos::get_prefix_segment:
            r.bx = prefix_segment;
            return true;
        }
        ADD_FAILURE() << "int 21h function " << (r.ax >> 8);
        return false;
    }

private:
    // A count or handle in AX, or minus an error code in AX with the carry.
    static bool answer(registers& r, long value)
    {
        // Zero counts as success: a read at the end of the data and a write to a full disk both
        // return true with AX = 0. An access error of -5 gives AX = 5 and false.
        r.ax = static_cast<uint16_t>(value < 0 ? -value : value);
        return value >= 0;
    }

    // Each list needs at least one reading, since size() - 1 would wrap on an empty one. Dates and
    // times keep separate counters, so reading one does not advance the other.
    static const local_time& next(const std::vector<local_time>& readings, size_t& taken)
    {
        return readings[std::min(taken++, readings.size() - 1)];
    }

    bool read(registers& r, unsigned char* buffer)
    {
        EXPECT_EQ(r.bx, data_handle);
        // Noted before the fault is looked up, so a failed read counts too.
        largest_read = std::max<size_t>(largest_read, r.cx);
        if (faults.next_read_fails())
            return answer(r, -static_cast<long>(faults.read_error));
        // position never passes the end, so the subtraction cannot wrap; at the end the count is
        // 0.
        size_t count = std::min<size_t>(r.cx, data.size() - position);
        std::memcpy(buffer, data.data() + position, count);
        position += count;
        return answer(r, static_cast<long>(count));
    }

    bool write(registers& r, const char* bytes)
    {
        long taken = faults.next_write(r.cx);
        write_sizes.push_back(r.cx);
        // Zero and negative answers add nothing to either stream.
        if (taken > 0) {
            std::string& stream = r.bx == error_handle ? errors : output;
            EXPECT_TRUE(r.bx == error_handle || r.bx == output_handle) << r.bx;
            stream.append(bytes, std::min<size_t>(r.cx, static_cast<size_t>(taken)));
        }
        return answer(r, taken);
    }

    // Opening the file does not rewind this, so each case needs a new scripted_dos.
    size_t position = 0;
    size_t date_readings = 0;
    size_t time_readings = 0;
};

// The line the seed of that clock and prefix takes.
std::string chosen_line(const std::string& data)
{
    run_case c;
    c.data = data;
    c.seed = tazbel::seed_from(tazbel::dos::calendar_time(noon), prefix_segment);
    return reference_run(c).output;
}

TEST(dos_platform, reports_the_errors_and_short_writes_dos_gives)
{
    // More than a read's 0xFFFF bytes: the second read comes after lines
    // have been taken.
    const std::string data = numbered_lines(10000, "\r\n");
    const std::string chosen = chosen_line(data);
    // The short writes take 3 bytes; a line no longer than that would leave nothing for the second
    // write to fail on.
    ASSERT_GT(chosen.size(), 3u);
    const std::string full = "tazbel: write error: Insufficient disk space\r\n";
    // Each case gives its name, faults, standard output, error output and exit status. A failed
    // read prints no line, even though candidates were already taken from the first read.
    const tazbel::testing::fault_case cases[] = {
        {"no fault", scripted_faults(), chosen, "", 0},
        {"access denied on a read", read_fails(2, access_denied), "",
            "tazbel: tazbel.dat: Access denied\r\n", 1},
        {"invalid handle on a read", read_fails(2, invalid_handle), "",
            "tazbel: tazbel.dat: Invalid handle\r\n", 1},
        {"any other error on a read", read_fails(2, general_failure), "",
            "tazbel: tazbel.dat: Input/output error\r\n", 1},
        {"a short write", writes_take({3}), chosen, "", 0},
        // A full disk takes fewer bytes than asked, then none.
        {"a full disk", writes_take({0}), "", full, 1},
        {"a disk full after a short write", writes_take({3, 0}), chosen.substr(0, 3), full, 1},
        {"an error on a write", writes_take({-access_denied}), "",
            "tazbel: write error: Access denied\r\n", 1},
    };
    for (const auto& c : cases) {
        scripted_dos dos;
        dos.data = data;
        dos.faults = c.faults;
        int status = tazbel::run(dos, tazbel::portable_pass());
        EXPECT_EQ(dos.output, c.output) << c.name;
        EXPECT_EQ(dos.errors, c.errors) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
        // A count in CX: the core asks for more at a time.
        EXPECT_EQ(dos.largest_read, 0xFFFFu) << c.name;
    }
}

TEST(dos_platform, a_file_dos_cannot_open_gives_the_failure_message)
{
    scripted_dos dos;
    dos.file_exists = false;
    EXPECT_EQ(tazbel::run(dos, tazbel::portable_pass()), 1);
    // The message goes to standard output and the error stream stays empty, unlike the read errors
    // above.
    EXPECT_EQ(dos.output, "Memory fault -- core dumped\r\n");
    EXPECT_EQ(dos.errors, "");
}

TEST(dos_platform, the_error_stream_is_dos_text_in_as_few_writes_as_its_buffer_allows)
{
    struct {
        const char* name;
        std::string text;
        // Counted after conversion: 600 LFs become 1200 bytes, written as 512, 512 and 176.
        size_t writes;
    } cases[] = {
        {"a diagnostic", "tazbel: tazbel.dat: Access denied\n", 1},
        // The converted LF fills the 512-byte buffer to its last byte.
        {"an LF at the buffer's end", std::string(510, 'a') + "\nbc\n", 2},
        {"an LF past it", std::string(511, 'a') + "\nbc\n", 2},
        {"all but the buffer's last byte", std::string(511, 'a'), 1},
        {"LFs only", std::string(600, '\n'), 3},
    };
    for (const auto& c : cases) {
        scripted_dos dos;
        std::string expected;
        for (char byte : c.text)
            expected += byte == '\n' ? "\r\n" : std::string(1, byte);
        EXPECT_TRUE(dos.write_error(c.text.data(), c.text.size())) << c.name;
        EXPECT_EQ(dos.errors, expected) << c.name;
        EXPECT_EQ(dos.write_sizes.size(), c.writes) << c.name;
        // The number of writes alone would not show one that exceeds the buffer.
        for (size_t size : dos.write_sizes)
            EXPECT_LE(size, 512u) << c.name;
    }
}

TEST(dos_platform, a_read_asks_for_what_it_wants_up_to_the_count_cx_holds)
{
    const struct {
        // 0x10000 is the first count that does not fit in CX: cut to 16 bits it would be 0, and
        // the read would look like the end of the file.
        size_t wanted;
        size_t asked;
    } cases[] = {{1, 1}, {0xFFFE, 0xFFFE}, {0xFFFF, 0xFFFF}, {0x10000, 0xFFFF}};
    std::vector<unsigned char> buffer(0x10000);
    for (const auto& c : cases) {
        scripted_dos dos;
        // Longer than any count wanted, so only the limit on the request can shorten a read.
        dos.data = std::string(0x20000, 'a');
        ASSERT_TRUE(dos.open_data("tazbel.dat"));
        EXPECT_EQ(dos.read_data(buffer.data(), c.wanted), static_cast<long>(c.asked)) << c.wanted;
        EXPECT_EQ(dos.largest_read, c.asked) << c.wanted;
    }
}

TEST(dos_platform, the_clock_is_read_again_when_midnight_passes_between_date_and_time)
{
    const local_time before = {2024, 3, 19, 23, 59, 59};
    // The 37 seconds tell a time that was really read again from one merely set to midnight.
    const local_time after = {2024, 3, 20, 0, 0, 37};
    scripted_dos dos;
    // The date, the time just before midnight, the date after it; then
    // all three after it.
    dos.dates = {before, after};
    dos.times = {before, after};
    // The first date, 19 March, differs from the second, 20 March, so the 23:59:59 between them is
    // dropped. Pairing it with the second date would put the clock almost a day ahead.
    EXPECT_EQ(dos.calendar_time(), tazbel::dos::calendar_time(after));
    EXPECT_EQ(dos.process_number(), prefix_segment);
}

} // namespace

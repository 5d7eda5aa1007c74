// SPDX-License-Identifier: MIT
// A large regular file, read in place: the program maps it rather than
// read it, reads it where it cannot, and never ends by a signal when the
// file is truncated under it.
#include "process_runner.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "reference_model.hpp"

using namespace tazbel::testing;

namespace {

constexpr uint64_t window = TAZBEL_MAP_WINDOW;
constexpr uint64_t smallest = TAZBEL_MAP_SMALLEST;

// Lines of one length, numbered from 0, filling at least size bytes.
constexpr size_t line_length = 14;

std::string line_number(size_t k)
{
    std::string digits = std::to_string(k);
    return "line " + std::string(8 - std::min<size_t>(8, digits.size()), '0') + digits + "\n";
}

std::string lines_of(size_t size)
{
    std::string text;
    text.reserve(size + line_length);
    for (size_t k = 0; text.size() < size; ++k)
        text += line_number(k);
    return text;
}

TEST_F(process, a_large_regular_file_is_mapped_and_read_where_it_cannot_be)
{
    // Three windows: fewer bytes than the program takes in place before it
    // judges how the page cache holds them (and reads on where it holds
    // them page by page, as it may hold a file just written).
    const std::string data = lines_of(2 * window + window / 2);
    ASSERT_GE(data.size(), smallest);
    write_data(data);
    run_case c;
    c.data = data;
    c.seed = 777;
    const std::string chosen = reference_run(c).output;
    const std::string read_error = diagnostic("tazbel.dat", EIO);
    auto never = [](const char* fault) {
        return std::string("inject_faults: the program made no such call: ") + fault + "\n";
    };
    struct {
        const char* faults;
        std::string output;
        std::string errors;
        int status;
    } cases[] = {
        // Mapped whole: no read is made.
        {"read 1 EIO", chosen, never("read 1 EIO"), 0},
        // A window that cannot be mapped, and those after it, are read.
        {"mmap 1 ENOMEM", chosen, "", 0},
        {"mmap 2 ENODEV", chosen, "", 0},
        {"mmap 3 ENOMEM, read 1 short 1000, read 2 EINTR", chosen, "", 0},
        {"mmap 2 ENOMEM, read 1 EIO", "", read_error, 1},
        // Reading cannot go on from where the windows stopped.
        {"mmap 2 ENOMEM, lseek 1 EIO", "", read_error, 1},
    };
    for (const auto& fault : cases) {
        launch how;
        how.seed = c.seed;
        how.faults = fault.faults;
        outcome result = run(how);
        EXPECT_EQ(result.output, fault.output) << fault.faults;
        EXPECT_EQ(result.errors, fault.errors) << fault.faults;
        EXPECT_EQ(result.status, fault.status) << fault.faults;
    }

    // A file below the smallest size is read.
    write_data(data.substr(0, smallest - 1));
    c.data = data.substr(0, smallest - 1);
    launch how;
    how.seed = c.seed;
    how.faults = "mmap 1 ENOMEM";
    outcome result = run(how);
    EXPECT_EQ(result.output, reference_run(c).output);
    EXPECT_EQ(result.errors, never("mmap 1 ENOMEM"));
    EXPECT_EQ(result.status, 0);
}

// Truncated at a random size after a random delay, while the program
// reads it or before or after: the program prints the line it chose from
// the data it read, whose end lies between the truncation and the file's
// end, and exits with status 0.
TEST_F(process, a_file_truncated_while_it_is_read_ends_there)
{
    const std::string data = lines_of(6 * window);
    const size_t lines = data.size() / line_length;
    const uint16_t seed = 4321;
    // taken[k]: the seed takes line k (from 0); then the last line taken
    // before n lines is the last k < n with taken[k].
    std::vector<char> taken(lines);
    uint32_t state = seed;
    for (size_t k = 1; k <= lines; ++k) {
        state = state * 22695477u + 1u;
        uint64_t draw = (state >> 16) & 0x7FFF;
        taken[k - 1] = static_cast<char>(k == 1 || draw * k < 32767);
    }
    auto last_taken_before = [&taken](size_t n) {
        while (n > 0 && !taken[n - 1])
            --n;
        return n - 1;
    };
    // Whether a run may print output after a truncation to `to` bytes.
    auto printable = [&](const std::string& output, size_t to) {
        if (output.empty())
            return to == 0;
        size_t first = (to + line_length - 1) / line_length; // lines begun before the cut
        if (output.size() == line_length + 1) {
            size_t k = std::stoul(output.substr(5, 8));
            return k < lines && output == as_written(line_number(k))
                && ((k >= first && taken[k]) || (first > 0 && k == last_taken_before(first)));
        }
        // Cut short where the data ended: the line taken last, after the cut.
        for (size_t k = 0; k < lines; ++k)
            if (taken[k] && output.size() < line_length && k * line_length + output.size() >= to
                && line_number(k).compare(0, output.size(), output) == 0)
                return true;
        return false;
    };

    write_data(data);
    launch how;
    how.seed = seed;
    const std::string whole_file = run(how).output;
    ASSERT_TRUE(printable(whole_file, data.size()));
    timespec before, after;
    clock_gettime(CLOCK_MONOTONIC, &before);
    run(how);
    clock_gettime(CLOCK_MONOTONIC, &after);
    const long run_us
        = (after.tv_sec - before.tv_sec) * 1000000L + (after.tv_nsec - before.tv_nsec) / 1000;

    std::mt19937 random(2024);
    const std::string file = path("tazbel.dat");
    int ended_early = 0;
    const int runs = 60;
    for (int i = 0; i < runs; ++i) {
        size_t to = std::uniform_int_distribution<size_t>(0, data.size())(random);
        long delay_us = std::uniform_int_distribution<long>(0, 2 * run_us)(random);
        pid_t truncator = fork();
        if (truncator == 0) {
            usleep(static_cast<useconds_t>(delay_us));
            _exit(truncate(file.c_str(), static_cast<off_t>(to)) == 0 ? 0 : 1);
        }
        ASSERT_GT(truncator, 0);
        outcome result = run(how);
        int status = 0;
        ASSERT_EQ(waitpid(truncator, &status, 0), truncator);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "truncate failed";
        EXPECT_EQ(result.status, 0) << "truncated to " << to << " after " << delay_us << " us";
        EXPECT_EQ(result.errors, "");
        EXPECT_TRUE(printable(result.output, to))
            << quoted(result.output) << ", truncated to " << to << " after " << delay_us << " us";
        ended_early += result.output != whole_file;
        write_data(data);
    }
    std::cout << ended_early << " of " << runs << " runs ended early; a run took " << run_us
              << " us\n";
    EXPECT_GT(ended_early, 0);
}

} // namespace

// SPDX-License-Identifier: MIT
// The Windows platform in process on a real file, its ReadFile and
// WriteFile answered by the test where Windows would fail them: an error
// in the middle of the file, a pipe's end, writes that fall short or take
// nothing, which no file or pipe can be made to give at will.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/tazbel.hpp"
#include "counting/counting_pass.hpp"
#include "reference_model.hpp"
#include "scripted_faults.hpp"
#include "test_text.hpp"
#include "windows/windows_platform.hpp"
#include "windows_reason.hpp"

using namespace tazbel::testing;

namespace {

// Windows, whose reads and writes fail or fall short as the faults say,
// every read moving at most largest_read bytes.
class faulty_windows final : public tazbel::windows_platform {
public:
    uint16_t seed = 0;
    scripted_faults faults;
    DWORD largest_read = MAXDWORD;

    std::string output;
    std::string errors;

    // A clock of 0 and a process number equal to the seed give that seed.
    uint32_t calendar_time() override { return 0; }
    uint16_t process_number() override { return seed; }

protected:
    bool read_file(void* handle, void* buffer, unsigned long wanted, unsigned long& count) override
    {
        if (faults.next_read_fails()) {
            SetLastError(faults.read_error);
            return false;
        }
        return windows_platform::read_file(handle, buffer, std::min(wanted, largest_read), count);
    }

    bool write_file(
        void* handle, const void* bytes, unsigned long wanted, unsigned long& written) override
    {
        long answer = faults.next_write(wanted);
        if (answer < 0) {
            SetLastError(static_cast<DWORD>(-answer));
            return false;
        }
        written = std::min(wanted, static_cast<unsigned long>(answer));
        std::string& stream = handle == GetStdHandle(STD_ERROR_HANDLE) ? errors : output;
        stream.append(static_cast<const char*>(bytes), written);
        return true;
    }
};

// The data file in a temporary folder made the current one, as the
// program finds it, and standard handles of their own, so that the output
// and the error stream can be told apart whatever this process was given.
class windows_platform_run : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_folder = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path()
            / ("tazbel-platform-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directory(folder);
        std::filesystem::current_path(folder);
        for (size_t i = 0; i < 2; ++i) {
            previous_handles[i] = GetStdHandle(standard_handles[i]);
            own_handles[i] = CreateFileA(
                "NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(own_handles[i], INVALID_HANDLE_VALUE);
            SetStdHandle(standard_handles[i], own_handles[i]);
        }
    }

    void TearDown() override
    {
        for (size_t i = 0; i < 2; ++i) {
            SetStdHandle(standard_handles[i], previous_handles[i]);
            CloseHandle(own_handles[i]);
        }
        std::filesystem::current_path(previous_folder);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    const DWORD standard_handles[2] = {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE previous_handles[2] = {};
    HANDLE own_handles[2] = {};
    std::filesystem::path previous_folder;
    std::filesystem::path folder;
};

// A code with no system message: the program shows its number.
constexpr DWORD unnamed_error = 0x2000'1234;

TEST_F(windows_platform_run, reports_the_errors_and_short_writes_windows_gives)
{
    run_case c;
    c.data = numbered_lines(3000, "\r\n");
    c.seed = 12345;
    write_file("tazbel.dat", c.data);
    const std::string chosen = reference_run(c).output;
    // What the first 4096 bytes choose, where the data ends for the pass.
    run_case first_reads = c;
    first_reads.data = c.data.substr(0, 4096);
    const std::string chosen_early = reference_run(first_reads).output;
    ASSERT_GT(chosen.size(), 3u);
    ASSERT_NE(chosen_early, chosen);
    const std::string read_error = diagnostic("tazbel.dat", ERROR_CRC);
    const std::string disk_full = diagnostic("write error", ERROR_DISK_FULL);
    const fault_case cases[] = {
        {"no fault", scripted_faults(), chosen, "", 0},
        // Lines were taken from the first 4096 bytes: none may be printed.
        {"a read error after a taken line", read_fails(2, ERROR_CRC), "", read_error, 1},
        {"a read error on the first read", read_fails(1, ERROR_CRC), "", read_error, 1},
        {"a read error with no message", read_fails(2, unnamed_error), "",
            "tazbel: tazbel.dat: Windows error 536875572\n", 1},
        // A pipe whose writer has closed it ends the data.
        {"a pipe's end", read_fails(2, ERROR_BROKEN_PIPE), chosen_early, "", 0},
        {"the end of the file", read_fails(2, ERROR_HANDLE_EOF), chosen_early, "", 0},
        {"a short write", writes_take({3}), chosen, "", 0},
        // WriteFile reports no error when a full disk takes nothing.
        {"a write of nothing", writes_take({0}), "", disk_full, 1},
        {"nothing written after a short write", writes_take({3, 0}), chosen.substr(0, 3), disk_full,
            1},
        {"a write error", writes_take({-static_cast<long>(ERROR_NO_DATA)}), "",
            diagnostic("write error", ERROR_NO_DATA), 1},
    };
    for (const auto& fault : cases) {
        faulty_windows system;
        system.seed = c.seed;
        system.faults = fault.faults;
        system.largest_read = 4096;
        int status = tazbel::run(system, tazbel::counting_pass());
        EXPECT_EQ(system.output, fault.output) << fault.name;
        EXPECT_EQ(system.errors, fault.errors) << fault.name;
        EXPECT_EQ(status, fault.status) << fault.name;
    }
}

} // namespace

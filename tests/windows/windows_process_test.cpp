// SPDX-License-Identifier: MIT
// tazbel.exe as a process on Windows, in a temporary folder of its own,
// started with CreateProcess as a command prompt starts it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform_cases.hpp"
#include "reference_model.hpp"
#include "test_text.hpp"
#include "windows_reason.hpp"

using namespace tazbel::testing;

namespace {

// Runs the built program in a fresh folder and checks what it prints, its error stream and its
// exit status. A launch says which build to start, with which arguments and what kind of standard
// output; run carries it out and returns an outcome. Tests put tazbel.dat in place first, since
// the child starts with that folder as its current one. Some tests hand a callback around
// write_data and run to shared cases, while the others set up a failure, a lock or an open handle
// themselves.
const char failure_message[] = "Memory fault -- core dumped\r\n";

// The folder this test program is in, where the programs it runs are.
std::filesystem::path own_folder()
{
    char name[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
    return std::filesystem::path(std::string(name, length)).parent_path();
}

struct outcome {
    std::string output;
    std::string errors;
    DWORD status = 0;
    DWORD process = 0; // its process number
    bool clock_known = false; // the clock showed one second all through the run
    uint32_t clock = 0; // that second, counted from 1970
};

enum class standard_output {
    pipe, // read by the test
    read_only_file, // a handle that cannot be written
    pipe_reader_gone, // a pipe whose reading end is closed
    none, // no standard output handle at all
};

struct launch {
    // Any value from 0 up picks the seeded build, so 0 is a seed like the others.
    int seed = -1; // the seeded build with this seed, or the program itself
    standard_output output = standard_output::pipe;
    std::string arguments;
};

uint32_t seconds_since_1970()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // FILETIME counts 100-nanosecond intervals from 1601, so 116444736010000000 becomes
    // 11644473601 seconds, and 1 after the years up to 1970 are taken off.
    uint64_t intervals = uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime;
    return static_cast<uint32_t>(intervals / 10'000'000 - 11'644'473'600);
}

std::string read_all(HANDLE handle)
{
    std::string text;
    char buffer[4096];
    DWORD count = 0;
    // ReadFile fails on a pipe when all its write handles are closed and it is empty. run must
    // therefore close its own copies before it calls this.
    while (ReadFile(handle, buffer, sizeof buffer, &count, nullptr) && count > 0)
        text.append(buffer, count);
    return text;
}

class windows_process : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::path temporary = std::filesystem::temp_directory_path();
        for (unsigned n = 0; folder.empty(); ++n) {
            std::filesystem::path candidate = temporary
                / ("tazbel-test-" + std::to_string(GetCurrentProcessId()) + "-"
                    + std::to_string(n));
            // create_directory returns false for a folder that is already there, so one left
            // behind under the same process number is passed over: if "-0" exists, "-1" is tried.
            // Other errors throw and end the loop.
            if (std::filesystem::create_directory(candidate))
                folder = candidate;
        }
    }

    void TearDown() override
    {
        // With an error code remove_all does not throw, and the check below reports whatever could
        // not be removed.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        EXPECT_FALSE(std::filesystem::exists(folder));
    }

    std::filesystem::path data_path() const { return folder / "tazbel.dat"; }

    void write_data(const std::string& bytes) const
    {
        // Binary mode keeps each LF from becoming CR LF. The unnamed stream closes at the end of
        // the statement, so the bytes are in the file before a child starts.
        std::ofstream(data_path(), std::ios::binary) << bytes;
    }

    outcome run(const launch& how) const
    {
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        HANDLE output_read = nullptr, output_write = nullptr;
        HANDLE errors_read = nullptr, errors_write = nullptr;
        EXPECT_TRUE(CreatePipe(&output_read, &output_write, &inherited, 0));
        EXPECT_TRUE(CreatePipe(&errors_read, &errors_write, &inherited, 0));
        // Only the test may hold the reading ends: if the child inherited output_read, the pipe
        // would still have a reader in the case where it must have none.
        SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(errors_read, HANDLE_FLAG_INHERIT, 0);
        HANDLE child_output = output_write;
        if (how.output == standard_output::read_only_file) {
            std::ofstream(folder / "read-only") << "";
            child_output = CreateFileA((folder / "read-only").string().c_str(), GENERIC_READ,
                FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
            EXPECT_NE(child_output, INVALID_HANDLE_VALUE);
        } else if (how.output == standard_output::pipe_reader_gone) {
            // Closed before the child starts, so that its first write already finds no reader. The
            // null tells the code after the run that there is nothing to read.
            CloseHandle(output_read);
            output_read = nullptr;
        } else if (how.output == standard_output::none) {
            child_output = nullptr;
        }

        std::filesystem::path program
            = own_folder() / (how.seed >= 0 ? TAZBEL_SEEDABLE_BINARY : TAZBEL_BINARY);
        std::string command = "\"" + program.string() + "\"";
        if (!how.arguments.empty())
            command += " " + how.arguments;
        // The seeded build reads these; the program itself must not.
        std::string clock = how.seed >= 0 ? "0" : "12345";
        // With a clock of 0 the process number is the seed, so seed 99 is passed as 0 and 99. The
        // program itself is given 12345 and 54321, values that have no bearing on its real clock
        // and process number.
        std::string process = std::to_string(how.seed >= 0 ? how.seed : 54321);
        // The variables are set in this process because the child, started with a null
        // environment, inherits a copy. They are removed right after the start, so later children
        // do not get them by accident.
        SetEnvironmentVariableA("TAZBEL_TEST_CLOCK", clock.c_str());
        SetEnvironmentVariableA("TAZBEL_TEST_PROCESS", process.c_str());

        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = child_output;
        startup.hStdError = errors_write;
        PROCESS_INFORMATION started = {};
        outcome result;
        // The second is taken before the start and compared again after the exit. If both agree, a
        // clock the child read in between showed that second too.
        result.clock = seconds_since_1970();
        BOOL created = CreateProcessA(program.string().c_str(), command.data(), nullptr, nullptr,
            TRUE, 0, nullptr, folder.string().c_str(), &startup, &started);
        // Saved at once, since the calls that follow can replace the last error.
        DWORD creation_error = GetLastError();
        SetEnvironmentVariableA("TAZBEL_TEST_CLOCK", nullptr);
        SetEnvironmentVariableA("TAZBEL_TEST_PROCESS", nullptr);
        // Until these copies are closed the reads below cannot reach the end of either pipe.
        CloseHandle(output_write);
        CloseHandle(errors_write);
        // In the plain case child_output is output_write, closed just above, and a handle must not
        // be closed twice. Only the read-only file is left to close here.
        if (child_output != output_write && child_output != nullptr)
            CloseHandle(child_output);
        if (!created) {
            ADD_FAILURE() << "CreateProcess " << program << ": " << windows_reason(creation_error);
            return result;
        }
        if (output_read) {
            result.output = read_all(output_read);
            CloseHandle(output_read);
        }
        result.errors = read_all(errors_read);
        CloseHandle(errors_read);
        // Both pipes are drained by now, so the child cannot be stuck writing to a full one while
        // this waits.
        WaitForSingleObject(started.hProcess, INFINITE);
        GetExitCodeProcess(started.hProcess, &result.status);
        result.clock_known = seconds_since_1970() == result.clock;
        result.process = started.dwProcessId;
        CloseHandle(started.hProcess);
        CloseHandle(started.hThread);
        return result;
    }

    outcome run(int seed = -1) const
    {
        launch how;
        how.seed = seed;
        return run(how);
    }

    std::filesystem::path folder;
};

TEST_F(windows_process, a_missing_data_file_or_a_folder_is_a_failed_open)
{
    outcome missing = run();
    EXPECT_EQ(missing.output, failure_message);
    EXPECT_EQ(missing.errors, "");
    EXPECT_EQ(missing.status, 1u);

    // A folder with the data file's name exists but cannot be opened as a file, and must give the
    // same message and status as no file at all.
    ASSERT_TRUE(std::filesystem::create_directory(data_path()));
    outcome folder_named_so = run();
    EXPECT_EQ(folder_named_so.output, failure_message);
    EXPECT_EQ(folder_named_so.errors, "");
    EXPECT_EQ(folder_named_so.status, 1u);
}

TEST_F(windows_process, prints_a_line_in_binary)
{
    expect_the_one_choice_of_each_file([this](const std::string& data) {
        write_data(data);
        outcome result = run();
        return printed_run{result.output, result.errors, static_cast<int>(result.status)};
    });
}

// The files and seeds that the Linux and DOS programs' tests also run.
TEST_F(windows_process, prints_what_every_platform_prints)
{
    // A uint16_t seed is never negative as an int, so each of these runs uses the seeded build.
    expect_what_every_platform_prints([this](const std::string& data, uint16_t seed) {
        write_data(data);
        outcome result = run(seed);
        return std::make_pair(result.output, static_cast<int>(result.status));
    });
    // The file's lines end in LF alone and the output in CR LF, so the ending printed is not the
    // one read.
    write_data(numbered_lines(5, "\n"));
    EXPECT_EQ(run(1).output, "line 4\r\n");
    EXPECT_EQ(run(12345).output, "line 3\r\n");
}

// The program itself seeds from the system, whatever the seeded build's
// variables say.
TEST_F(windows_process, the_seed_comes_from_the_system_clock_and_the_process_number)
{
    expect_the_seed_from_the_clock_and_the_process([this](const std::string& data) {
        write_data(data);
        outcome result = run();
        // The process number is cut to its low 16 bits: 70000 becomes 4464.
        return system_seeded_run{result.output, static_cast<int>(result.status), result.clock_known,
            result.clock, static_cast<uint16_t>(result.process)};
    });
}

TEST_F(windows_process, arguments_change_nothing)
{
    write_data(numbered_lines(30, "\n"));
    launch plain;
    // A fixed seed makes the outputs comparable; with a seed from the system two runs could choose
    // different lines.
    plain.seed = 99;
    const std::string expected = run(plain).output;
    for (const char* arguments : {"-h", "/?", "tazbel.dat \"x y\""}) {
        launch how = plain;
        how.arguments = arguments;
        outcome result = run(how);
        EXPECT_EQ(result.output, expected) << arguments;
        EXPECT_EQ(result.status, 0u) << arguments;
    }
}

TEST_F(windows_process, a_write_error_is_reported)
{
    struct {
        const char* name;
        standard_output output;
        DWORD error;
    } cases[] = {
        {"a handle open for reading only", standard_output::read_only_file, ERROR_ACCESS_DENIED},
        {"a pipe nobody reads", standard_output::pipe_reader_gone, ERROR_NO_DATA},
        {"no standard output", standard_output::none, ERROR_INVALID_HANDLE},
    };
    // Without a data file the program has its failure message to write instead of a line. That
    // write fails in the same way, so the error and status expected are the same.
    for (const auto& c : cases)
        for (bool with_data : {true, false}) {
            if (with_data)
                write_data("a\n");
            else
                std::filesystem::remove(data_path());
            launch how;
            how.output = c.output;
            outcome result = run(how);
            EXPECT_EQ(result.errors, diagnostic("write error", c.error))
                << c.name << (with_data ? "" : ", no data file");
            EXPECT_EQ(result.status, 1u) << c.name;
        }
}

// wine answers to a function of its own in ntdll.
bool under_wine()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Another process's lock on the file's bytes fails the read, not the open.
TEST_F(windows_process, a_read_error_is_reported)
{
    if (under_wine())
        GTEST_SKIP() << "wine does not hold one process's byte-range lock against another's reads";
    write_data(numbered_lines(10));
    // Sharing everything lets the child open the file, so that it is the lock its read runs into.
    HANDLE holder = CreateFileA(data_path().string().c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    OVERLAPPED whole_file = {};
    // The zeroed OVERLAPPED starts the range at offset 0, and the two MAXDWORD halves make it
    // longer than any file. The lock must be held until the child has exited.
    ASSERT_TRUE(LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole_file));
    outcome result = run();
    UnlockFileEx(holder, 0, MAXDWORD, MAXDWORD, &whole_file);
    CloseHandle(holder);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, diagnostic("tazbel.dat", ERROR_LOCK_VIOLATION));
    EXPECT_EQ(result.status, 1u);
}

TEST_F(windows_process, the_data_file_may_be_open_elsewhere_for_writing)
{
    write_data("a\n");
    // Windows refuses an open that does not share writing while another handle has write access.
    // The run succeeds only if the program shares it, so writer stays open until the run is over.
    HANDLE writer = CreateFileA(data_path().string().c_str(), GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    outcome result = run();
    CloseHandle(writer);
    EXPECT_EQ(result.output, "a\r\n");
    EXPECT_EQ(result.status, 0u);
}

} // namespace

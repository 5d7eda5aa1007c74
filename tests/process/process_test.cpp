// SPDX-License-Identifier: MIT
// The built program as a process, in a temporary folder of its own.
#include "process_runner.hpp"

#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform_cases.hpp"
#include "reference_model.hpp"
#include "test_text.hpp"

using namespace tazbel::testing;

namespace {

const char failure_message[] = "Memory fault -- core dumped\r\n";

TEST_F(process, no_data_file)
{
    outcome result = run();
    EXPECT_EQ(result.output, failure_message);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 1);
}

TEST_F(process, a_folder_named_like_the_data_file)
{
    ASSERT_EQ(mkdir(path("tazbel.dat").c_str(), 0755), 0);
    outcome result = run();
    EXPECT_EQ(result.output, failure_message);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 1);
}

TEST_F(process, prints_a_line)
{
    expect_the_one_choice_of_each_file([this](const std::string& data) {
        write_data(data);
        outcome result = run();
        return printed_run{result.output, result.errors, result.status};
    });
}

TEST_F(process, the_seed_comes_from_the_clock_and_the_process)
{
    write_data(numbered_lines(5, "\n"));
    EXPECT_EQ(run({}, 1).output, "line 4\r\n");
    EXPECT_EQ(run({}, 12345).output, "line 3\r\n");
}

// With nothing fixed the program as built seeds from the system.
TEST_F(process, the_seed_comes_from_the_system_clock_and_the_process_number)
{
    expect_the_seed_from_the_clock_and_the_process([this](const std::string& data) {
        write_data(data);
        outcome result = run();
        return system_seeded_run{result.output, result.status, result.clock_known,
            static_cast<uint32_t>(result.clock), static_cast<uint16_t>(result.process)};
    });
}

// The files and seeds that the Windows and DOS programs' tests also run.
TEST_F(process, prints_what_every_platform_prints)
{
    expect_what_every_platform_prints([this](const std::string& data, uint16_t seed) {
        write_data(data);
        outcome result = run({}, seed);
        return std::make_pair(result.output, result.status);
    });
}

TEST_F(process, arguments_change_nothing)
{
    write_data(numbered_lines(30, "\n"));
    for (int seed : {1, 2, 99, 4000}) {
        outcome plain = run({}, seed);
        for (std::vector<std::string> arguments :
            {std::vector<std::string>{"-h"}, {"--version"}, {"tazbel.dat", "x y"}, {""}}) {
            outcome with_arguments = run(arguments, seed);
            EXPECT_EQ(with_arguments.output, plain.output) << arguments[0];
            EXPECT_EQ(with_arguments.status, 0);
        }
    }
}

TEST_F(process, dos_and_unix_line_ends_print_the_same_bytes)
{
    for (int seed : {0, 1, 7, 300, 65535}) {
        write_data(numbered_lines(25, "\n"));
        outcome unix_file = run({}, seed);
        write_data(numbered_lines(25, "\r\n") + "\x1A");
        outcome dos_file = run({}, seed);
        EXPECT_EQ(dos_file.output, unix_file.output) << "seed " << seed;
        EXPECT_EQ(unix_file.output.substr(0, 5), "line ");
    }
}

// Reading the process's own memory at offset 0, an unmapped address, fails
// with EIO on Linux; other systems have no such file.
TEST_F(process, a_read_error_is_reported)
{
    if (access("/proc/self/mem", R_OK) != 0)
        GTEST_SKIP() << "no /proc/self/mem, the file that fails to read, on this system";
    ASSERT_EQ(symlink("/proc/self/mem", path("tazbel.dat").c_str()), 0);
    outcome result = run();
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, diagnostic("tazbel.dat", EIO));
    EXPECT_EQ(result.status, 1);
}

// /dev/full, where every write fails with ENOSPC: Linux and FreeBSD have
// it, macOS and OpenBSD do not.
TEST_F(process, a_write_error_is_reported)
{
    struct stat device;
    if (stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode))
        GTEST_SKIP() << "no /dev/full, the device that fails every write, on this system";
    write_data("a\n");
    outcome result = run({}, -1, "/dev/full");
    EXPECT_EQ(result.errors, diagnostic("write error", ENOSPC));
    EXPECT_EQ(result.status, 1);

    ASSERT_EQ(unlink(path("tazbel.dat").c_str()), 0);
    result = run({}, -1, "/dev/full");
    EXPECT_EQ(result.errors, diagnostic("write error", ENOSPC));
    EXPECT_EQ(result.status, 1);
}

// The system's answers to the program's own opening, reads and writes, and
// to its waits for room to write, faulted by their number
// (tests/process/inject_faults.c).  The file fits one read: the first call
// reads it, the second meets its end.  The line is written in one
// call, a diagnostic in the next.
TEST_F(process, the_system_calls_fail_or_fall_short)
{
    run_case c;
    c.data = numbered_lines(3000, "\r\n");
    c.seed = 12345;
    const std::string chosen = reference_run(c).output;
    ASSERT_GT(chosen.size(), 3u);
    const std::string read_error = diagnostic("tazbel.dat", EIO);
    struct {
        const char* faults;
        std::string output;
        std::string errors;
        int status;
    } cases[] = {
        // A signal's handler interrupts a call before it moves a byte.
        {"open 1 EINTR", chosen, "", 0},
        {"read 1 EINTR", chosen, "", 0},
        {"read 1 short 1000, read 2 EINTR", chosen, "", 0},
        {"read 1 short 1, read 2 short 511, read 3 short 513", chosen, "", 0},
        // Lines were taken from the first 4096 bytes: none may be printed.
        {"read 1 short 4096, read 2 EIO", "", read_error, 1},
        {"read 1 EIO", "", read_error, 1},
        // The file is open for blocking reads: a read that would block
        // has failed.
        {"read 1 short 4096, read 2 EAGAIN", "", diagnostic("tazbel.dat", EAGAIN), 1},
        {"write 1 EINTR", chosen, "", 0},
        // A non-blocking standard output is waited for; a wait that a
        // signal interrupts is made again, one that fails is the write's
        // failure.
        {"write 1 EAGAIN", chosen, "", 0},
        {"write 1 EAGAIN, poll 1 EINTR", chosen, "", 0},
        {"write 1 EAGAIN, poll 1 ENOMEM", "", diagnostic("write error", EAGAIN), 1},
        {"write 1 short 3", chosen, "", 0},
        {"write 1 short 1, write 2 short 1, write 3 EINTR", chosen, "", 0},
        // A write of nothing is not made again: it would spin.
        {"write 1 zero", "", diagnostic("write error", ENOSPC), 1},
        {"write 1 short 3, write 2 zero", chosen.substr(0, 3), diagnostic("write error", ENOSPC),
            1},
        {"write 1 EIO", "", diagnostic("write error", EIO), 1},
    };
    write_data(c.data);
    for (const auto& fault : cases) {
        launch how;
        how.seed = c.seed;
        how.faults = fault.faults;
        outcome result = run(how);
        EXPECT_EQ(result.output, fault.output) << fault.faults;
        EXPECT_EQ(result.errors, fault.errors) << fault.faults;
        EXPECT_EQ(result.status, fault.status) << fault.faults;
    }
}

// Unusual data files and unusual standard outputs.

TEST_F(process, a_fifo_is_read_once_as_its_writer_feeds_it)
{
    const std::string data = numbered_lines(3000, "\r\n") + "\x1A";
    const std::string fifo = path("tazbel.dat");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    pid_t writer = fork();
    if (writer == 0) {
        alarm(30); // never outlive a program that does not read
        int end = open(fifo.c_str(), O_WRONLY);
        // Pieces with pauses between them, so that reads come back short.
        const size_t piece = 1000;
        for (size_t at = 0; end >= 0 && at < data.size(); at += piece) {
            size_t count = std::min(piece, data.size() - at);
            if (write(end, data.data() + at, count) != static_cast<ssize_t>(count))
                _exit(1);
            usleep(200);
        }
        _exit(end >= 0 ? 0 : 2);
    }
    run_case c;
    c.data = data;
    c.seed = 4242;
    outcome result = run({}, c.seed);
    int written = -1;
    waitpid(writer, &written, 0);
    EXPECT_EQ(written, 0) << "the writer failed";
    EXPECT_EQ(result.output, reference_run(c).output);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 0);
}

TEST_F(process, a_symbolic_link_is_followed)
{
    ASSERT_EQ(mkdir(path("elsewhere").c_str(), 0755), 0);
    run_case c;
    c.data = numbered_lines(50, "\n");
    c.seed = 77;
    std::ofstream(path("elsewhere/quotes"), std::ios::binary) << c.data;
    const std::string chosen = reference_run(c).output;
    ASSERT_NE(chosen, "");
    struct {
        const char* name;
        std::string target;
        std::string output;
        int status;
    } cases[] = {
        {"absolute link", path("elsewhere/quotes"), chosen, 0},
        {"relative link", "elsewhere/quotes", chosen, 0},
        {"dangling link", "elsewhere/missing", failure_message, 1},
        {"link to a folder", "elsewhere", failure_message, 1},
    };
    for (const auto& t : cases) {
        unlink(path("tazbel.dat").c_str());
        ASSERT_EQ(symlink(t.target.c_str(), path("tazbel.dat").c_str()), 0) << t.name;
        outcome result = run({}, c.seed);
        EXPECT_EQ(result.output, t.output) << t.name;
        EXPECT_EQ(result.errors, "") << t.name;
        EXPECT_EQ(result.status, t.status) << t.name;
    }
}

TEST_F(process, standard_output_closed)
{
    // With standard output closed the data file may take its descriptor:
    // the write fails the same way.
    for (bool with_data : {true, false}) {
        if (with_data)
            write_data("a\n");
        else
            ASSERT_EQ(unlink(path("tazbel.dat").c_str()), 0);
        launch how;
        how.output_closed = true;
        outcome result = run(how);
        EXPECT_EQ(result.errors, diagnostic("write error", EBADF)) << with_data;
        EXPECT_EQ(result.status, 1) << with_data;
    }
}

TEST_F(process, standard_output_a_pipe_nobody_reads)
{
    write_data("a\n");
    launch how;
    how.output_reader_gone = true;
    outcome killed = run(how);
    EXPECT_EQ(killed.status, 128 + SIGPIPE);
    EXPECT_EQ(killed.errors, "");

    how.ignore_broken_pipe = true;
    outcome failed = run(how);
    EXPECT_EQ(failed.errors, diagnostic("write error", EPIPE));
    EXPECT_EQ(failed.status, 1);
}

TEST_F(process, an_unreadable_data_file_cannot_be_opened)
{
    write_data("a\n");
    ASSERT_EQ(chmod(path("tazbel.dat").c_str(), 0), 0);
    launch how;
    if (geteuid() == 0) {
        // Root reads any file: run as nobody, who may enter the folder.
        struct passwd entry = {};
        char text[1024];
        struct passwd* nobody = nullptr;
        if (getpwnam_r("nobody", &entry, text, sizeof text, &nobody) != 0 || nobody == nullptr)
            GTEST_SKIP() << "no user nobody to run as";
        how.user = nobody->pw_uid;
        how.group = nobody->pw_gid;
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    } else if (access(path("tazbel.dat").c_str(), R_OK) == 0) {
        GTEST_SKIP() << "this user reads files without permission";
    }
    outcome result = run(how);
    // A checkout in a private folder is closed to nobody.
    if (!result.unstarted.empty())
        GTEST_SKIP() << "as nobody: " << result.unstarted;
    EXPECT_EQ(result.output, failure_message);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 1);
}

} // namespace

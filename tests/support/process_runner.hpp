// SPDX-License-Identifier: MIT
// Runs the built program as a process, in a temporary folder of its own.
#ifndef TAZBEL_TESTS_PROCESS_RUNNER_HPP
#define TAZBEL_TESTS_PROCESS_RUNNER_HPP

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tazbel::testing {

struct outcome {
    std::string output;
    std::string errors;
    int status; // the exit status, or 128 and the signal's number
    long peak_rss_kib; // the process's largest resident set
    pid_t process; // its process number
    bool clock_known; // the clock showed one second all through the run
    time_t clock; // that second
    // Why the program was not started (the user it runs as cannot reach
    // it, or the system would not start it), or empty once it has been.
    std::string unstarted;
};

// How the program is started.
struct launch {
    std::vector<std::string> arguments;
    // Fixed through a clock of 0 and that process number, in the program
    // linked with the shared C library.  Otherwise the program as built
    // reads the system's clock and its own process number.
    int seed = -1;
    // Faults in the program's read and write calls (tests/process/inject_faults.c
    // tells how they are written), also by a preloaded library.
    std::string faults;
    const char* output_path = nullptr; // standard output to this file instead
    bool output_closed = false; // standard output not open at all
    bool output_reader_gone = false; // a pipe whose reading end is closed
    bool ignore_broken_pipe = false; // SIGPIPE ignored, so the write fails
    uid_t user = 0; // run as this user and group when not 0
    gid_t group = 0;
    const char* program = nullptr; // another program than tazbel: tazbel-say
    // Variables set for the program, or unset where the value is null.
    std::vector<std::pair<std::string, const char*>> environment;
};

// How the system preloads a library into a dynamically linked program,
// the way the seed is fixed: macOS names it otherwise, and interposes its
// functions only with flat names (DYLD_FORCE_FLAT_NAMESPACE).
#ifdef __APPLE__
constexpr const char preload_variable[] = "DYLD_INSERT_LIBRARIES";
#else
constexpr const char preload_variable[] = "LD_PRELOAD";
#endif

// ru_maxrss is in kibibytes, but in bytes on macOS.
#ifdef __APPLE__
constexpr long peak_rss_unit = 1024;
#else
constexpr long peak_rss_unit = 1;
#endif

// The C library's text for an error number, as the program under test has
// it: asked of a program linked as it is (tests/process/error_text.c), since another
// C library words errors otherwise than this one.
inline std::string reason(int error)
{
    std::string command = std::string(TAZBEL_ERROR_TEXT) + " " + std::to_string(error);
#ifdef TAZBEL_EMULATOR
    // A cross-built program runs under the emulator, as the program does.
    command = std::string(TAZBEL_EMULATOR) + " " + command;
#endif
    std::string text;
    if (FILE* words = popen(command.c_str(), "r")) {
        char line[512];
        if (std::fgets(line, sizeof line, words))
            text = line;
        pclose(words);
    }
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (text.empty())
        ADD_FAILURE() << command << " printed nothing";
    return text;
}

// The diagnostic the program writes for that subject and error.
inline std::string diagnostic(const char* subject, int error)
{
    return std::string("tazbel: ") + subject + ": " + reason(error) + "\n";
}

inline std::string read_descriptor(int descriptor)
{
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    return text;
}

// Sets up standard output in the child as how asks; false on failure.
inline bool redirect_output(const launch& how, int pipe_end)
{
    if (how.output_closed)
        return close(STDOUT_FILENO) == 0;
    int out = pipe_end;
    if (how.output_path) {
        out = open(how.output_path, O_WRONLY);
    } else if (how.output_reader_gone) {
        int broken[2];
        if (pipe(broken) != 0)
            return false;
        close(broken[0]);
        out = broken[1];
    }
    return out >= 0 && dup2(out, STDOUT_FILENO) >= 0;
}

// A cross-built program runs under the emulator the build was configured
// with (its words separated by spaces), started by name, so that the tests
// need no binfmt_misc registration.  The preloaded libraries are the
// emulated program's, not the emulator's, so the emulator is told to set
// them.
#ifdef TAZBEL_EMULATOR
constexpr bool emulated = true;
#else
constexpr bool emulated = false;
#define TAZBEL_EMULATOR ""
#endif

inline std::vector<std::string> emulator_command(const std::string& preloads)
{
    std::vector<std::string> command;
    const char* words = TAZBEL_EMULATOR;
    for (const char* end = words;; ++end)
        if (*end == ' ' || *end == '\0') {
            if (end > words)
                command.emplace_back(words, end);
            if (*end == '\0')
                break;
            words = end + 1;
        }
    if (emulated && !preloads.empty())
        command.insert(command.end(), {"-E", "LD_PRELOAD=" + preloads});
    return command;
}

// The libraries a run preloads: the fixed seed, the faults.
inline std::vector<std::string> preloaded_libraries(const launch& how)
{
    std::vector<std::string> libraries;
    if (how.seed >= 0)
        libraries.emplace_back(TAZBEL_FIXED_SEED);
    if (!how.faults.empty())
        libraries.emplace_back(TAZBEL_INJECT_FAULTS);
    return libraries;
}

// In the child: ends it before the program starts, saying why through the
// pipe that the start of the program would have closed.
[[noreturn]] inline void not_started(int report, const std::string& why)
{
    ssize_t written = write(report, why.data(), why.size());
    static_cast<void>(written);
    _exit(127);
}

// In the child, as the user the program runs as: the emulator (if any)
// opens the program as a file, the loader opens each library; a user who
// cannot reach one of them would see the emulator's or the loader's answer,
// not the program's.
inline void check_reachable(
    int report, const char* program, const std::vector<std::string>& libraries)
{
    if (access(program, R_OK | X_OK) != 0)
        not_started(report,
            std::string("cannot read and execute ") + program + ": " + std::strerror(errno));
    for (const auto& library : libraries)
        if (access(library.c_str(), R_OK) != 0)
            not_started(report, "cannot read " + library + ": " + std::strerror(errno));
}

class process : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/tazbel-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }

    void TearDown() override
    {
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    std::string path(const char* name) const { return folder + "/" + name; }

    void write_data(const std::string& bytes) const
    {
        std::ofstream(path("tazbel.dat"), std::ios::binary) << bytes;
    }

    outcome run(std::vector<std::string> arguments = {}, int seed = -1,
        const char* output_path = nullptr) const
    {
        launch how;
        how.arguments = std::move(arguments);
        how.seed = seed;
        how.output_path = output_path;
        return run(how);
    }

    // Runs the program in the folder as how says.
    outcome run(launch how) const
    {
        int output[2], errors[2], report[2];
        if (pipe(output) != 0 || pipe(errors) != 0 || pipe(report) != 0
            || fcntl(report[0], F_SETFD, FD_CLOEXEC) != 0
            || fcntl(report[1], F_SETFD, FD_CLOEXEC) != 0)
            ADD_FAILURE() << "pipe";
        const std::vector<std::string> libraries = preloaded_libraries(how);
        std::string preloads;
        for (const auto& library : libraries)
            preloads += (preloads.empty() ? "" : ":") + library;
#ifdef TAZBEL_PRELOADABLE_BINARY
        // A static program takes no preloaded library (tests/CMakeLists.txt).
        const char* program = libraries.empty() ? TAZBEL_BINARY : TAZBEL_PRELOADABLE_BINARY;
#else
        const char* program = TAZBEL_BINARY;
#endif
        if (how.program)
            program = how.program;
        time_t started = time(nullptr);
        pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            if (chdir(folder.c_str()) != 0)
                not_started(report[1], "cannot enter " + folder);
            if (!redirect_output(how, output[1]) || dup2(errors[1], STDERR_FILENO) < 0)
                not_started(report[1], "cannot set up standard output");
            close(output[0]);
            close(errors[0]);
            if (signal(SIGPIPE, how.ignore_broken_pipe ? SIG_IGN : SIG_DFL) == SIG_ERR)
                not_started(report[1], "cannot set SIGPIPE");
            if (how.user != 0
                && (setgroups(0, nullptr) != 0 || setgid(how.group) != 0 || setuid(how.user) != 0))
                not_started(report[1], "cannot become user " + std::to_string(how.user));
            check_reachable(report[1], program, libraries);
            for (const auto& [name, value] : how.environment)
                if (value ? setenv(name.c_str(), value, 1) : unsetenv(name.c_str()))
                    not_started(report[1], "cannot set " + name);
            if (!preloads.empty()) {
                if (!emulated) {
                    setenv(preload_variable, preloads.c_str(), 1);
#ifdef __APPLE__
                    setenv("DYLD_FORCE_FLAT_NAMESPACE", "1", 1);
#endif
                }
                // The sanitizer runtime must otherwise come first.
                setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
            }
            if (how.seed >= 0) {
                setenv("TAZBEL_TEST_CLOCK", "0", 1);
                setenv("TAZBEL_TEST_PROCESS", std::to_string(how.seed).c_str(), 1);
            }
            if (!how.faults.empty())
                setenv("TAZBEL_TEST_FAULTS", how.faults.c_str(), 1);
            std::vector<std::string> command = emulator_command(preloads);
            command.emplace_back(program);
            command.insert(command.end(), how.arguments.begin(), how.arguments.end());
            std::vector<char*> argv;
            argv.reserve(command.size() + 1);
            for (auto& word : command)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            not_started(report[1], "cannot start " + command[0] + ": " + std::strerror(errno));
        }
        close(output[1]);
        close(errors[1]);
        close(report[1]);
        outcome result;
        result.output = read_descriptor(output[0]);
        result.errors = read_descriptor(errors[0]);
        result.unstarted = read_descriptor(report[0]);
        close(output[0]);
        close(errors[0]);
        close(report[0]);
        // Only a run as another user may find the program out of reach.
        if (!result.unstarted.empty() && how.user == 0)
            ADD_FAILURE() << result.unstarted;
        int status = 0;
        struct rusage usage = {};
        wait4(child, &status, 0, &usage);
        result.process = child;
        result.clock = started;
        result.clock_known = time(nullptr) == started;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.peak_rss_kib = usage.ru_maxrss / peak_rss_unit;
        return result;
    }

    std::string folder;
};

} // namespace tazbel::testing

#endif

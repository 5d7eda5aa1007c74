// The built program as a process, in a temporary folder of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct outcome {
    std::string output;
    std::string errors;
    // The exit code, or 128 plus the signal number when a signal ended the program, so an abort
    // (signal 6) reads as 134.
    int status;
};

// Reads until the other end is closed everywhere, so the caller must first close its own copy of
// the write end. A read error ends the loop too, with the text so far.
std::string read_descriptor(int descriptor)
{
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    return text;
}

class process : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it picks over the Xs, so this must be an array of its own and
        // not a pointer to a literal.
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
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before a run starts. Writing again replaces what an earlier case left.
        std::ofstream(path("tazbel.dat"), std::ios::binary) << bytes;
    }

    // Runs the program in the folder with these arguments; a seed, when
    // given, is fixed through a clock of 0 and that process number.
    outcome run(std::vector<std::string> arguments = {}, int seed = -1,
                const char* output_path = nullptr) const
    {
        int output[2], errors[2];
        if (pipe(output) != 0 || pipe(errors) != 0)
            ADD_FAILURE() << "pipe";
        pid_t child = fork();
        if (child == 0) {
            // The program looks for tazbel.dat in its current folder. On failure _exit leaves
            // without flushing the test runner's buffers, copied by fork, a second time.
            if (chdir(folder.c_str()) != 0)
                _exit(120);
            // With an output path the pipe gets nothing, and the outcome's output is empty. The
            // file must exist, as open is not asked to create it.
            int out = output_path ? open(output_path, O_WRONLY) : output[1];
            dup2(out, STDOUT_FILENO);
            dup2(errors[1], STDERR_FILENO);
            close(output[0]);
            close(errors[0]);
            // Set in the child alone, so that no seed carries over to later runs. The default of
            // -1 leaves the real clock and process number in use.
            if (seed >= 0) {
                setenv("LD_PRELOAD", TAZBEL_FIXED_SEED, 1);
                setenv("TAZBEL_TEST_CLOCK", "0", 1);
                setenv("TAZBEL_TEST_PROCESS", std::to_string(seed).c_str(), 1);
                // The sanitizer runtime must otherwise come first.
                setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
            }
            std::vector<char*> argv{const_cast<char*>(TAZBEL_BINARY)};
            for (auto& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(TAZBEL_BINARY, argv.data());
            // Reached only when execv fails; 121 here and 120 above tell a run that never started
            // from the program's own status 1.
            _exit(121);
        }
        // While this process holds a write end, the reads below would never come to an end.
        close(output[1]);
        close(errors[1]);
        outcome result;
        result.output = read_descriptor(output[0]);
        result.errors = read_descriptor(errors[0]);
        close(output[0]);
        close(errors[0]);
        int status = 0;
        // Waiting comes after reading: a program blocked on a full pipe would never exit to be
        // waited for.
        waitpid(child, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result;
    }

    std::string folder;
};

const char failure_message[] = "Memory fault -- core dumped\r\n";

std::string numbered_lines(int count, const char* line_end)
{
    std::string text;
    for (int k = 1; k <= count; ++k)
        text += "line " + std::to_string(k) + line_end;
    return text;
}

TEST_F(process, no_data_file)
{
    outcome result = run();
    EXPECT_EQ(result.output, failure_message);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 1);
}

// A folder under that name must be answered just as a missing file is, not as a read error.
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
    // At most one line each, so the result does not hang on the seed, which is left free here. An
    // empty file is a success that prints nothing, unlike a missing one.
    struct {
        const char* name;
        std::string data;
        std::string output;
    } cases[] = {
        {"empty file", "", ""},
        {"one letter", "a\n", "a\r\n"},
        {"one letter, DOS text with a mark", "a\r\n\x1A", "a\r\n"},
    };
    for (const auto& c : cases) {
        write_data(c.data);
        outcome result = run();
        EXPECT_EQ(result.output, c.output) << c.name;
        EXPECT_EQ(result.errors, "") << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
    }
}

// The expected lines pin both the making of the seed and the pick from it: a change to either
// shows here, even if the picks stay evenly spread.
TEST_F(process, the_seed_comes_from_the_clock_and_the_process)
{
    write_data(numbered_lines(5, "\n"));
    EXPECT_EQ(run({}, 1).output, "line 4\r\n");
    EXPECT_EQ(run({}, 12345).output, "line 3\r\n");
}

TEST_F(process, arguments_change_nothing)
{
    write_data(numbered_lines(30, "\n"));
    for (int seed : {1, 2, 99, 4000}) {
        // The same seed for both runs, or a different line could come from chance and not from the
        // arguments.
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
        // Two empty outputs, or two failure messages, would be equal as well; this makes sure a
        // line was printed.
        EXPECT_EQ(unix_file.output.substr(0, 5), "line ");
    }
}

TEST_F(process, a_read_error_is_reported)
{
    // Unlike a missing file, this one opens and then fails to read, so the message goes to
    // standard error and standard output stays empty.
    ASSERT_EQ(symlink("/proc/self/mem", path("tazbel.dat").c_str()), 0);
    outcome result = run();
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "tazbel: tazbel.dat: Input/output error\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(process, a_write_error_is_reported)
{
    write_data("a\n");
    outcome result = run({}, -1, "/dev/full");
    EXPECT_EQ(result.errors, "tazbel: write error: No space left on device\n");
    EXPECT_EQ(result.status, 1);

    // Without a data file it is the failure message that cannot be written. The status would be 1
    // either way, so the text on standard error is what shows the write error was noticed.
    ASSERT_EQ(unlink(path("tazbel.dat").c_str()), 0);
    result = run({}, -1, "/dev/full");
    EXPECT_EQ(result.errors, "tazbel: write error: No space left on device\n");
    EXPECT_EQ(result.status, 1);
}

} // namespace

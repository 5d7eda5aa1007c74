// SPDX-License-Identifier: MIT
// tazbel-say, the build's copy, which runs the build's tazbel: the line with
// an LF alone, and nothing at all with status 1 where there is nothing to
// pick from.
#include "process_runner.hpp"

#include <errno.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace tazbel::testing;

namespace {

class say : public process {
protected:
    void SetUp() override
    {
        process::SetUp();
        home = folder + "/home";
        // The script starts tazbel itself, with no emulator in between.
        if (emulated)
            GTEST_SKIP() << "tazbel-say cannot start a cross-built tazbel";
    }

    // Writes bytes to the file at name under the test folder, making its
    // folders.
    void put(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::path file = folder + "/" + name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // Runs tazbel-say in the test folder, with HOME the folder home there
    // and XDG_DATA_HOME unset unless the environment given says otherwise:
    // under /bin/sh, as its first line asks, and the same under each of the
    // shells other systems have as sh, where installed.
    outcome say_with(const std::vector<std::string>& arguments,
        const std::vector<std::pair<std::string, const char*>>& environment = {}) const
    {
        launch how;
        how.program = TAZBEL_SAY;
        how.arguments = arguments;
        how.environment = {{"HOME", home.c_str()}, {"XDG_DATA_HOME", nullptr}};
        how.environment.insert(how.environment.end(), environment.begin(), environment.end());
        outcome result = run(how);
        for (const char* shell : {"/bin/bash", "/bin/dash"}) {
            if (access(shell, X_OK) != 0)
                continue;
            launch under_shell = how;
            under_shell.program = shell;
            under_shell.arguments.insert(under_shell.arguments.begin(), TAZBEL_SAY);
            outcome other = run(under_shell);
            EXPECT_EQ(other.output, result.output) << shell;
            EXPECT_EQ(other.errors, result.errors) << shell;
            EXPECT_EQ(other.status, result.status) << shell;
        }
        return result;
    }

    std::string home;

    void expect(const outcome& result, const std::string& output, const std::string& errors,
        int status, const char* name) const
    {
        EXPECT_EQ(result.output, output) << name;
        EXPECT_EQ(result.errors, errors) << name;
        EXPECT_EQ(result.status, status) << name;
    }
};

const char default_file[] = "home/.local/share/tazbel/tazbel.dat";

// One line, so that every seed picks it, in the default folder.
TEST_F(say, prints_the_line_with_an_lf_alone)
{
    struct {
        const char* name;
        std::string data;
        std::string output;
        int status;
    } cases[] = {
        {"CR LF line", "Be kind.\r\n", "Be kind.\n", 0},
        {"CR LF line and the DOS mark", "Be kind.\r\n\x1A", "Be kind.\n", 0},
        {"LF line", "Be kind.\n", "Be kind.\n", 0},
        {"last line without a line end", "Be kind.", "Be kind.\n", 0},
        {"an empty line", "\r\n", "\n", 0},
        {"an empty file", "", "", 1},
        {"the mark before the first line", "\032after the mark\r\n", "", 1},
    };
    for (const auto& t : cases) {
        put(default_file, t.data);
        expect(say_with({}), t.output, "", t.status, t.name);
    }
}

TEST_F(say, the_folder_comes_from_the_argument_or_the_environment)
{
    put("home/.local/share/tazbel/tazbel.dat", "from HOME\r\n");
    put("data/tazbel/tazbel.dat", "from XDG_DATA_HOME\r\n");
    put("two words/tazbel.dat", "from a folder with a space\r\n");
    put("-dashed/tazbel.dat", "from a folder named like an option\r\n");
    put("-/tazbel.dat", "from the folder named -\r\n");
    put("elsewhere/two words/tazbel.dat", "from CDPATH\r\n");
    const std::string data_home = folder + "/data";
    const std::string spaced = folder + "/two words";
    const std::string elsewhere = folder + "/elsewhere";
    struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::pair<std::string, const char*>> environment;
        std::string output;
    } cases[] = {
        {"no folder: HOME's", {}, {}, "from HOME\n"},
        {"no folder: XDG_DATA_HOME's", {}, {{"XDG_DATA_HOME", data_home.c_str()}},
            "from XDG_DATA_HOME\n"},
        {"XDG_DATA_HOME empty: HOME's", {}, {{"XDG_DATA_HOME", ""}}, "from HOME\n"},
        {"XDG_DATA_HOME relative, which the XDG rules ignore: HOME's", {},
            {{"XDG_DATA_HOME", "data"}}, "from HOME\n"},
        {"an empty folder: the default", {""}, {{"XDG_DATA_HOME", data_home.c_str()}},
            "from XDG_DATA_HOME\n"},
        {"a folder with a space", {spaced}, {}, "from a folder with a space\n"},
        {"a relative folder, not one on CDPATH", {"two words"}, {{"CDPATH", elsewhere.c_str()}},
            "from a folder with a space\n"},
        {"-- before a folder named like an option", {"--", "-dashed"}, {},
            "from a folder named like an option\n"},
        {"a folder named -, not the last folder", {"-"}, {{"OLDPWD", elsewhere.c_str()}},
            "from the folder named -\n"},
    };
    for (const auto& t : cases)
        expect(say_with(t.arguments, t.environment), t.output, "", 0, t.name);
}

// A prompt or a login script runs it bare: nothing may reach the terminal.
TEST_F(say, says_nothing_where_there_is_nothing_to_pick_from)
{
    ASSERT_EQ(mkdir(path("empty folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("nowhere", path("empty folder/tazbel.dat").c_str()), 0);
    put("elsewhere/tazbel.dat", "not this one\r\n");
    struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* home;
    } cases[] = {
        {"no default folder", {}, "no such home"},
        {"no home at all", {}, nullptr},
        {"no such folder", {"no such folder"}, "elsewhere"},
        {"a folder whose tazbel.dat is a dangling link", {"empty folder"}, "elsewhere"},
        {"a data file given as the folder", {"elsewhere/tazbel.dat"}, "elsewhere"},
    };
    for (const auto& t : cases) {
        std::string given_home = t.home ? folder + "/" + t.home : "";
        expect(say_with(t.arguments, {{"HOME", t.home ? given_home.c_str() : nullptr}}), "", "", 1,
            t.name);
    }
}

TEST_F(say, reports_a_file_it_cannot_use)
{
    // A backslash in the name, which some shells' echo would take for an escape.
    ASSERT_EQ(mkdir(path("a\\new folder").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("a\\new folder/tazbel.dat").c_str(), 0755), 0);
    expect(say_with({"a\\new folder"}), "",
        "tazbel-say: a\\new folder/tazbel.dat: cannot be opened\n", 1, "a folder named tazbel.dat");

    // Reading the process's own memory at offset 0 fails with EIO on Linux.
    if (access("/proc/self/mem", R_OK) != 0)
        GTEST_SKIP() << "no /proc/self/mem, the file that fails to read, on this system";
    ASSERT_EQ(symlink("/proc/self/mem", path("tazbel.dat").c_str()), 0);
    expect(say_with({"."}), "", diagnostic("tazbel.dat", EIO), 1, "a read error: tazbel's message");
}

TEST_F(say, usage_errors)
{
    const std::string usage = "usage: tazbel-say [folder]\n";
    put(default_file, "a line\r\n");
    for (std::vector<std::string> arguments :
        {std::vector<std::string>{"-h"}, {"--help"}, {"one", "two"}, {"--", "one", "two"}})
        expect(say_with(arguments), "", usage, 2, arguments[0].c_str());
}

// Never a failure reported as success: the line that cannot be written.
TEST_F(say, a_write_error_is_a_failure)
{
    struct stat device;
    if (stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode))
        GTEST_SKIP() << "no /dev/full, the device that fails every write, on this system";
    put(default_file, "a line\r\n");
    launch how;
    how.program = TAZBEL_SAY;
    how.output_path = "/dev/full";
    how.environment = {{"HOME", home.c_str()}, {"XDG_DATA_HOME", nullptr}};
    outcome result = run(how);
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.errors, "");
}

// The tazbel it runs is its own, not the first on PATH.
TEST_F(say, runs_its_own_tazbel)
{
    put("bin/tazbel", "#!/bin/sh\nprintf 'not this tazbel\\r\\n'\n");
    ASSERT_EQ(chmod(path("bin/tazbel").c_str(), 0755), 0);
    put(default_file, "the right line\r\n");
    const std::string search = folder + "/bin:" + getenv("PATH");
    expect(say_with({}, {{"PATH", search.c_str()}}), "the right line\n", "", 0, "PATH");
}

} // namespace

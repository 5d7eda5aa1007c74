// SPDX-License-Identifier: MIT
// tazbel-say, the build's copy, which runs the build's tazbel: the line with
// an LF alone, and nothing at all with status 1 where there is no saying;
// its options, its errors, and the same under every POSIX shell it may be
// run by, with set -e and set -u.
#include "process_runner.hpp"

#include <errno.h>

#include <filesystem>
#include <regex>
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

    // How tazbel-say is started in the test folder, with HOME the folder
    // home there and XDG_DATA_HOME unset unless the environment given says
    // otherwise.
    launch say_launch(const std::vector<std::string>& arguments,
        const std::vector<std::pair<std::string, const char*>>& environment) const
    {
        launch how;
        how.program = TAZBEL_SAY;
        how.arguments = arguments;
        how.environment = {{"HOME", home.c_str()}, {"XDG_DATA_HOME", nullptr}};
        how.environment.insert(how.environment.end(), environment.begin(), environment.end());
        return how;
    }

    // The shells that other systems have as sh, each with set -e and set -u
    // (a bash run as sh may have them from SHELLOPTS), where installed.
    static std::vector<std::vector<std::string>> strict_shells()
    {
        std::vector<std::vector<std::string>> shells;
        for (std::vector<std::string> shell : std::vector<std::vector<std::string>>{{"/bin/dash"},
                 {"/bin/bash"}, {"/bin/bash", "--posix"}, {"/bin/busybox", "sh"},
                 {"/bin/zsh", "--emulate", "sh"}}) {
            if (access(shell[0].c_str(), X_OK) != 0)
                continue;
            shell.emplace_back("-eu");
            shells.push_back(shell);
        }
        return shells;
    }

    // The same started by one of those shells.
    static launch under_shell(launch how, const std::vector<std::string>& shell)
    {
        how.arguments.insert(how.arguments.begin(), TAZBEL_SAY);
        how.arguments.insert(how.arguments.begin(), shell.begin() + 1, shell.end());
        how.program = shell[0].c_str();
        return how;
    }

    // Runs tazbel-say under /bin/sh, as its first line asks, and the same
    // under each of the strict shells.
    outcome say_with(const std::vector<std::string>& arguments,
        const std::vector<std::pair<std::string, const char*>>& environment = {}) const
    {
        const launch how = say_launch(arguments, environment);
        outcome result = run(how);
        for (const auto& shell : strict_shells()) {
            outcome other = run(under_shell(how, shell));
            EXPECT_EQ(other.output, result.output) << shell[0] << " " << shell[1];
            EXPECT_EQ(other.errors, result.errors) << shell[0] << " " << shell[1];
            EXPECT_EQ(other.status, result.status) << shell[0] << " " << shell[1];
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
        {"a line of a space, which is text", " \r\n", " \n", 0},
        {"an empty line, which is no saying", "\r\n", "", 1},
        {"a line cut to nothing by a NUL", std::string("\0after the NUL\r\n", 16), "", 1},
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

TEST_F(say, help_and_version_on_standard_output)
{
    put(default_file, "a line\r\n");
    for (const char* option : {"-h", "--help"}) {
        outcome result = say_with({option, "ignored"});
        EXPECT_EQ(result.output.rfind("usage: tazbel-say [--from codepage] [--] [folder]\n", 0), 0u)
            << option << ": " << result.output;
        EXPECT_NE(result.output.find("--init shell"), std::string::npos) << option;
        expect(result, result.output, "", 0, option);
    }
    outcome version = say_with({"--version"});
    EXPECT_TRUE(std::regex_match(version.output, std::regex("tazbel-say [0-9]+\\.[0-9]+\n")))
        << version.output;
    expect(version, version.output, "", 0, "--version");
}

TEST_F(say, usage_errors)
{
    put(default_file, "a line\r\n");
    struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"-x"}, "'-x': no such option"},
        {{"--folder=x"}, "'--folder=x': no such option"},
        {{"one", "two"}, "'two': one folder only"},
        {{"--", "one", "two"}, "'two': one folder only"},
        {{"one", "--from", "CP437"}, "'--from': one folder only"},
        {{"--from"}, "'--from': needs a value"},
        {{"--from="}, "'--from': needs a code page"},
        {{"--init"}, "'--init': needs a value"},
        {{"--init", "ksh"}, "'ksh': no hook for that shell: bash, zsh or fish"},
        {{"--init=sh"}, "'sh': no hook for that shell: bash, zsh or fish"},
        {{"--once"}, "'--once': only with --init"},
    };
    for (const auto& t : cases)
        expect(say_with(t.arguments), "",
            std::string("tazbel-say: ") + t.message
                + "\nTry 'tazbel-say -h' for more information.\n",
            2, t.message);
}

// Never a failure reported as success: the line, or the help, that cannot
// be written.  The reason is the shell's printf's: bash and zsh give it, as
// zsh does in lower case; dash and busybox give none.
TEST_F(say, a_write_error_is_a_failure)
{
    struct stat device;
    if (stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode))
        GTEST_SKIP() << "no /dev/full, the device that fails every write, on this system";
    put(default_file, "a line\r\n");
    const std::string with_reason = "tazbel-say: write error: " + reason(ENOSPC) + "\n";
    for (const auto& arguments : {std::vector<std::string>{}, {"--help"}, {"--init", "bash"}}) {
        launch how = say_launch(arguments, {});
        how.output_path = "/dev/full";
        for (const auto& shell : strict_shells()) {
            outcome result = run(under_shell(how, shell));
            const bool gives_reason = shell[0] == "/bin/bash" || shell[0] == "/bin/zsh";
            expect(result, "", gives_reason ? with_reason : "tazbel-say: write error\n", 1,
                (shell[0] + " " + shell[1]).c_str());
        }
        EXPECT_EQ(run(how).status, 1) << "/bin/sh";
    }
}

// A data file kept from DOS, in a code page: the line in UTF-8, or nothing
// with status 1 where there is no saying, whatever iconv would say.
TEST_F(say, converts_from_a_dos_code_page)
{
    if (system("command -v iconv >/dev/null") != 0)
        GTEST_SKIP() << "no iconv on this system";
    const std::string utf8 = "C.UTF-8";
    // e acute, box drawing, and 0x9B: a cent sign in code page 437, o with
    // a stroke in 850.
    const std::string dos_line = "Caf\x82 \xC9\xCD\xBB \x9B\r\n";
    struct {
        const char* name;
        std::string data;
        std::vector<std::string> arguments;
        std::string output;
        bool errors;
        int status;
    } cases[] = {
        {"code page 437", dos_line, {"--from", "CP437"}, "Caf\u00e9 \u2554\u2550\u2557 \u00a2\n",
            false, 0},
        {"code page 850", dos_line, {"--from=CP850"}, "Caf\u00e9 \u2554\u2550\u2557 \u00f8\n",
            false, 0},
        {"ASCII stays as it is", "Be kind.\r\n", {"--from", "CP437"}, "Be kind.\n", false, 0},
        {"no saying", "\r\n", {"--from", "CP437"}, "", false, 1},
        {"no saying, no such code page", "", {"--from", "NO-SUCH-PAGE"}, "", false, 1},
        {"no such code page: iconv says why", dos_line, {"--from", "NO-SUCH-PAGE"}, "", true, 1},
    };
    for (const auto& t : cases) {
        put(default_file, t.data);
        outcome result = say_with(t.arguments, {{"LC_ALL", utf8.c_str()}});
        EXPECT_EQ(result.output, t.output) << t.name;
        EXPECT_EQ(!result.errors.empty(), t.errors) << t.name << ": " << result.errors;
        EXPECT_EQ(result.status, t.status) << t.name;
    }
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

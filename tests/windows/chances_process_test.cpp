// SPDX-License-Identifier: MIT
// tazbel-chances.exe as a process, started with CreateProcessW as a
// command prompt starts it: paths in other languages and with spaces, its
// lines in CR LF, standard input, and its statuses.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "test_text.hpp"

using tazbel::testing::numbered_lines;

namespace {

// Starts the program with its standard streams on pipes and checks the exact bytes and the status
// that come back. run does the whole round: it fills the input pipe, starts the executable found
// beside this test, drains both output pipes and then takes the exit status. The fixture gives
// each test a folder under the temporary one, and sayings adds the nested folders that TearDown
// later removes in reverse. Paths go in as UTF-16 and are looked for in the output as UTF-8.
struct outcome {
    std::string output;
    std::string errors;
    DWORD status = 0;
};

std::wstring own_folder()
{
    wchar_t name[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    std::wstring path(name, length);
    return path.substr(0, path.find_last_of(L'\\'));
}

std::string utf8(const std::wstring& text)
{
    // A length of -1 makes both calls count the terminating null, so L"ab" needs 3 bytes. The null
    // is written into the string and then popped; an empty text has size 1 and ends up empty.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
    bytes.pop_back();
    return bytes;
}

std::string read_all(HANDLE handle)
{
    std::string text;
    char buffer[4096];
    DWORD count = 0;
    // A pipe ends with a failed ReadFile once its last write handle is closed and its bytes are
    // taken. The caller must have closed its own write handle first, or this waits for ever.
    while (ReadFile(handle, buffer, sizeof buffer, &count, nullptr) && count > 0)
        text.append(buffer, count);
    return text;
}

void write_file(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(
        path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// tazbel-chances.exe with these arguments, its standard input a pipe that
// holds input.
outcome run(const std::wstring& arguments, const std::string& input = "")
{
    // Handles made with this can be inherited, which the child's ends need. The test's own ends
    // have that taken away below: a child holding a copy of input_write would never see its input
    // end.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE output_read, output_write, errors_read, errors_write, input_read, input_write;
    EXPECT_TRUE(CreatePipe(&output_read, &output_write, &inherited, 0));
    EXPECT_TRUE(CreatePipe(&errors_read, &errors_write, &inherited, 0));
    // The input is written before there is a child to read it, so it has to fit in the pipe's
    // buffer, asked for here as 65536 bytes.
    EXPECT_TRUE(CreatePipe(&input_read, &input_write, &inherited, 1 << 16));
    SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errors_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);
    DWORD written = 0;
    WriteFile(input_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    // Closing the only write handle ends the child's input after these bytes, or at once when
    // input is empty.
    CloseHandle(input_write);

    std::wstring program = own_folder() + L"\\tazbel-chances.exe";
    std::wstring command = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input_read;
    startup.hStdOutput = output_write;
    startup.hStdError = errors_write;
    PROCESS_INFORMATION started = {};
    outcome result;
    // CreateProcessW may write into the command line, hence the mutable buffer. The TRUE lets the
    // child inherit the three pipe ends.
    BOOL created = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
        nullptr, nullptr, &startup, &started);
    // The child has its own copies now. Were these kept open, read_all would not see the end of
    // the output even after the child had exited.
    CloseHandle(output_write);
    CloseHandle(errors_write);
    CloseHandle(input_read);
    EXPECT_TRUE(created) << "CreateProcessW: " << GetLastError();
    if (created) {
        result.output = read_all(output_read);
        result.errors = read_all(errors_read);
        // The wait follows the reads because a child blocked on a full pipe cannot exit until
        // somebody empties it.
        WaitForSingleObject(started.hProcess, INFINITE);
        GetExitCodeProcess(started.hProcess, &result.status);
        CloseHandle(started.hProcess);
        CloseHandle(started.hThread);
    }
    CloseHandle(output_read);
    CloseHandle(errors_read);
    return result;
}

// Every line ends in CR LF, and there is one.
bool in_crlf_lines(const std::string& text)
{
    if (text.empty() || text.back() != '\n')
        return false;
    // Looks at the byte before each LF, with at == 0 tested first so that nothing before the text
    // is read. In "a\r\nb\n" the LF at 4 follows 'b', so the answer is false.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        if (at == 0 || text[at - 1] != '\r')
            return false;
    return true;
}

class chances_process : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temporary[MAX_PATH];
        GetTempPathW(MAX_PATH, temporary);
        // GetTempPathW ends its path in a backslash, so the name is appended directly. The process
        // number keeps test processes running side by side apart.
        top = std::wstring(temporary) + L"tazbel-chances-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(top.c_str(), nullptr));
    }

    void TearDown() override
    {
        // The folders made, deepest first.
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            DeleteFileW((*it + L"\\tazbel.dat").c_str());
            RemoveDirectoryW(it->c_str());
        }
        RemoveDirectoryW(top.c_str());
    }

    // A folder of sayings under top, as a user's profile holds one.
    std::wstring sayings(const std::wstring& user)
    {
        std::wstring folder = top + L"\\" + user;
        CreateDirectoryW(folder.c_str(), nullptr);
        // The outer folder is recorded before the inner one: RemoveDirectoryW takes only empty
        // folders, and TearDown walks the list backwards.
        made.push_back(folder);
        folder += L"\\sayings";
        CreateDirectoryW(folder.c_str(), nullptr);
        made.push_back(folder);
        return folder;
    }

    std::wstring top;
    std::vector<std::wstring> made;
};

TEST_F(chances_process, checks_a_file_in_a_folder_named_in_any_language)
{
    // Дмитрий, and a name with a space.
    for (const std::wstring& user : {std::wstring(L"\u0414\u043c\u0438\u0442\u0440\u0438\u0439"),
             std::wstring(L"John Smith")}) {
        const std::wstring file = sayings(user) + L"\\tazbel.dat";
        write_file(file, numbered_lines(1000, "\r\n"));
        outcome result = run(L"-f \"" + file + L"\"");
        EXPECT_EQ(result.status, 1u) << utf8(user) << ": " << result.errors;
        EXPECT_EQ(result.errors, "") << utf8(user);
        EXPECT_NE(result.output.find(utf8(file) + ":242: no seed prints this line\r\n"),
            std::string::npos)
            << result.output;
        EXPECT_NE(
            result.output.find(utf8(file) + ": 2 lines no seed prints\r\n"), std::string::npos)
            << result.output;
        EXPECT_TRUE(in_crlf_lines(result.output)) << result.output;

        // The same path is run again without its file: status 2 instead of 1, nothing on the
        // output, and the name still readable in the error.
        DeleteFileW(file.c_str());
        outcome missing = run(L"-f \"" + file + L"\"");
        EXPECT_EQ(missing.status, 2u) << utf8(user);
        EXPECT_EQ(missing.output, "");
        EXPECT_NE(missing.errors.find(utf8(user)), std::string::npos) << missing.errors;
    }
}

TEST_F(chances_process, ends_its_lines_in_crlf)
{
    for (const wchar_t* arguments : {L"10", L"--ideal 10", L"-e 5", L"--help", L"--version"}) {
        outcome result = run(arguments);
        EXPECT_EQ(result.status, 0u) << utf8(arguments);
        EXPECT_TRUE(in_crlf_lines(result.output)) << utf8(arguments) << ": " << result.output;
    }
    // The CR LF at the start of the searched text ties the row to the beginning of a line.
    outcome row = run(L"10");
    EXPECT_NE(row.output.find("\r\n   10      0.4999        6437       6535 "), std::string::npos)
        << row.output;
}

TEST_F(chances_process, checks_standard_input)
{
    outcome result = run(L"-f -", "a\r\nb\r\n");
    EXPECT_EQ(result.status, 0u) << result.errors;
    EXPECT_NE(result.output.find("-: 2 lines as tazbel reads them\r\n"), std::string::npos)
        << result.output;
}

TEST_F(chances_process, refuses_what_it_does_not_know)
{
    outcome result = run(L"--bogus");
    EXPECT_EQ(result.status, 2u);
    EXPECT_EQ(result.output, "");
    // rfind from position 0 can match only at the start, so this tests for a prefix. The message
    // ends in a bare LF, unlike the lines of the output.
    EXPECT_EQ(result.errors.rfind("tazbel-chances: '--bogus': no such option\n", 0), 0u)
        << result.errors;
}

} // namespace

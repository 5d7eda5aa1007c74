// SPDX-License-Identifier: MIT
// tazbel-chances.exe, over the Win32 services tazbel.exe uses and the few
// it asks for beyond them.  Its arguments come in UTF-16 (wmain), so that
// a path in any language reaches the platform whole, as UTF-8; its lines
// end in CR LF, as Windows tools' do.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>

#include "tazbel_chances.hpp"
#include "windows/windows_platform.hpp"

namespace {

bool is_console(DWORD standard_handle)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(standard_handle), &mode) != FALSE;
}

class windows_tool final : public tazbel::chances::tool_system {
public:
    explicit windows_tool(tazbel::windows_platform& system)
        : system(system)
    {
    }

    bool open_standard_input() override { return system.open_standard_input(); }

    uint64_t size_of(const char* name) override
    {
        LARGE_INTEGER size = {};
        if (name[0] == '-' && name[1] == '\0') {
            HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
            bool known = GetFileType(input) == FILE_TYPE_DISK && GetFileSizeEx(input, &size);
            return known ? static_cast<uint64_t>(size.QuadPart) : 0;
        }
        static wchar_t wide[32768];
        WIN32_FILE_ATTRIBUTE_DATA about;
        if (MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, 32768) == 0
            || !GetFileAttributesExW(wide, GetFileExInfoStandard, &about))
            return 0;
        return uint64_t{about.nFileSizeHigh} << 32 | about.nFileSizeLow;
    }

    bool error_is_terminal() override { return is_console(STD_ERROR_HANDLE); }
    bool output_is_terminal() override { return is_console(STD_OUTPUT_HANDLE); }
    uint64_t milliseconds() override { return GetTickCount64(); }

private:
    tazbel::windows_platform& system;
};

} // namespace

int wmain(int count, wchar_t** words)
{
    static tazbel::windows_platform system;
    windows_tool tool(system);
    // The arguments in UTF-8, each in a string of its own.
    std::vector<std::vector<char>> texts(static_cast<size_t>(count));
    std::vector<char*> arguments;
    for (int i = 0; i < count; ++i) {
        int size = WideCharToMultiByte(CP_UTF8, 0, words[i], -1, nullptr, 0, nullptr, nullptr);
        std::vector<char>& text = texts[static_cast<size_t>(i)];
        text.assign(static_cast<size_t>(size > 0 ? size : 1), '\0');
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, 0, words[i], -1, text.data(), size, nullptr, nullptr);
        arguments.push_back(text.data());
    }
    arguments.push_back(nullptr);
    return tazbel::chances::run_command(
        system, tool, tazbel::line_ends::dos, count, arguments.data());
}

// SPDX-License-Identifier: MIT
#include "windows_platform.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "core/write_loop.hpp"

namespace tazbel {

namespace {

// A FILETIME counts 100-nanosecond intervals from 1601-01-01 UTC.
constexpr uint64_t intervals_per_second = 10'000'000;
constexpr uint64_t seconds_from_1601_to_1970 = 11'644'473'600;

// ReadFile and WriteFile take a 32-bit count; kept below 2 GiB.
constexpr size_t largest_transfer = (size_t{1} << 31) - 1;

} // namespace

bool windows_platform::open_data(const char* name)
{
    if (data != nullptr)
        CloseHandle(data);
    data = nullptr;
    // A path has at most 32767 UTF-16 units, and its NUL.
    static wchar_t wide[32768];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide, 32768) == 0) {
        failure = GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ERROR_FILENAME_EXCED_RANGE
                                                              : ERROR_INVALID_NAME;
        return false;
    }
    // Others may go on reading, writing, renaming or deleting the file, as
    // they may on a POSIX system.
    data = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (data == INVALID_HANDLE_VALUE) {
        failure = GetLastError();
        data = nullptr;
        return false;
    }
    // Windows opens no folder without FILE_FLAG_BACKUP_SEMANTICS; should
    // one be opened all the same, it is refused as DOS refuses it.
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(data, &information)
        && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(data);
        data = nullptr;
        failure = ERROR_ACCESS_DENIED; // what CreateFileW says of a folder
        return false;
    }
    return true;
}

bool windows_platform::open_standard_input()
{
    if (data != nullptr)
        CloseHandle(data);
    data = nullptr;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE self = GetCurrentProcess();
    if (input == nullptr || input == INVALID_HANDLE_VALUE
        || !DuplicateHandle(self, input, self, &data, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        failure = ERROR_INVALID_HANDLE;
        data = nullptr;
        return false;
    }
    return true;
}

bool windows_platform::read_file(
    void* handle, void* buffer, unsigned long wanted, unsigned long& count)
{
    return ReadFile(handle, buffer, wanted, &count, nullptr) != FALSE;
}

bool windows_platform::write_file(
    void* handle, const void* bytes, unsigned long wanted, unsigned long& written)
{
    return WriteFile(handle, bytes, wanted, &written, nullptr) != FALSE;
}

long windows_platform::read_data(unsigned char* buffer, size_t size)
{
    DWORD count = 0;
    DWORD wanted = static_cast<DWORD>(size < largest_transfer ? size : largest_transfer);
    if (read_file(data, buffer, wanted, count))
        return static_cast<long>(count);
    DWORD error = GetLastError();
    // A pipe whose writer has closed its end reports its end as an error.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
        return 0;
    failure = error;
    return -1;
}

bool windows_platform::write_output(const char* bytes, size_t count)
{
    return write_all(STD_OUTPUT_HANDLE, bytes, count);
}

bool windows_platform::write_error(const char* bytes, size_t count)
{
    return write_all(STD_ERROR_HANDLE, bytes, count);
}

const char* windows_platform::error_text()
{
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, failure, 0, reason, sizeof reason, nullptr);
    if (length == 0) {
        // No text for the code: its number, as Windows shows one.
        char digits[16];
        size_t count = 0;
        unsigned long rest = failure;
        do
            digits[count++] = static_cast<char>('0' + rest % 10);
        while ((rest /= 10) != 0);
        const char prefix[] = "Windows error ";
        size_t at = 0;
        for (const char* p = prefix; *p != '\0'; ++p)
            reason[at++] = *p;
        while (count > 0)
            reason[at++] = digits[--count];
        reason[at] = '\0';
        return reason;
    }
    // System messages end in a period and CR LF, the Unix form in neither.
    while (length > 0
        && (reason[length - 1] == '\r' || reason[length - 1] == '\n' || reason[length - 1] == ' '
            || reason[length - 1] == '.'))
        --length;
    reason[length] = '\0';
    return reason;
}

uint32_t windows_platform::calendar_time()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    uint64_t intervals = uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime;
    return static_cast<uint32_t>(intervals / intervals_per_second - seconds_from_1601_to_1970);
}

uint16_t windows_platform::process_number()
{
    return static_cast<uint16_t>(GetCurrentProcessId());
}

bool windows_platform::write_all(unsigned long standard_handle, const char* bytes, size_t count)
{
    HANDLE handle = GetStdHandle(standard_handle);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        // No standard handle at all, as a descriptor that is not open.
        failure = ERROR_INVALID_HANDLE;
        return false;
    }
    auto write_some = [this, handle](const char* rest, size_t size) {
        DWORD written = 0;
        DWORD wanted = static_cast<DWORD>(size < largest_transfer ? size : largest_transfer);
        if (!write_file(handle, rest, wanted, written)) {
            failure = GetLastError();
            return -1L;
        }
        return static_cast<long>(written);
    };
    switch (tazbel::write_all(write_some, bytes, count)) {
    case write_outcome::written:
        return true;
    case write_outcome::failed:
        return false;
    case write_outcome::stalled:
        // WriteFile reports no error when a full disk takes nothing.
        failure = ERROR_DISK_FULL;
        return false;
    }
    return false;
}

} // namespace tazbel

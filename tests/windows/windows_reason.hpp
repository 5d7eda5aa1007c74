// SPDX-License-Identifier: MIT
// Windows' words for an error, as tazbel.exe words a reason.
#ifndef TAZBEL_TESTS_WINDOWS_REASON_HPP
#define TAZBEL_TESTS_WINDOWS_REASON_HPP

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace tazbel::testing {

// The system's message without its final period and line end.
inline std::string windows_reason(DWORD error)
{
    char text[256] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, text, sizeof text, nullptr);
    std::string reason(text, length);
    while (!reason.empty() && std::string("\r\n .").find(reason.back()) != std::string::npos)
        reason.pop_back();
    return reason;
}

// The diagnostic the program writes for that subject and error.
inline std::string diagnostic(const char* subject, DWORD error)
{
    return std::string("tazbel: ") + subject + ": " + windows_reason(error) + "\n";
}

} // namespace tazbel::testing

#endif

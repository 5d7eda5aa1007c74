// SPDX-License-Identifier: MIT
// tazbel_seeded.exe, for the tests only: tazbel.exe's objects, with a clock
// and a process number taken from TAZBEL_TEST_CLOCK and TAZBEL_TEST_PROCESS,
// so that a test chooses the seed.  The shipped tazbel.exe reads no variable.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>

#include "core/portable_pass.hpp"
#include "core/tazbel.hpp"
#include "counting/counting_pass.hpp"
#include "windows/windows_platform.hpp"

namespace {

unsigned long chosen(const char* name, unsigned long otherwise)
{
    char value[32];
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length == 0 || length >= sizeof value)
        return otherwise;
    return std::strtoul(value, nullptr, 0);
}

// Everything as on Windows, but the two numbers the seed comes from.
class seeded_platform final : public tazbel::windows_platform {
public:
    uint32_t calendar_time() override
    {
        return static_cast<uint32_t>(chosen("TAZBEL_TEST_CLOCK", 0));
    }
    uint16_t process_number() override
    {
        return static_cast<uint16_t>(chosen("TAZBEL_TEST_PROCESS", 1));
    }
};

} // namespace

int main()
{
    static seeded_platform system;
    // The pass tazbel.exe's main hands to the run.
#ifdef TAZBEL_PORTABLE_PASS
    static const tazbel::portable_pass pass;
#else
    static const tazbel::counting_pass pass;
#endif
    return tazbel::run(system, pass);
}

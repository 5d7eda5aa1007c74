// SPDX-License-Identifier: MIT
// tazbel_seeded.exe, for the tests only: tazbel.exe's objects, with a clock
// and a process number taken from TAZBEL_TEST_CLOCK and TAZBEL_TEST_PROCESS,
// so that a test chooses the seed.  The shipped tazbel.exe reads no variable.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>

#include "core/tazbel.hpp"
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
class seeded_platform final : public tazbel::platform {
public:
    bool open_data(const char* name) override { return system.open_data(name); }
    long read_data(unsigned char* buffer, size_t size) override
    {
        return system.read_data(buffer, size);
    }
    bool write_output(const char* bytes, size_t count) override
    {
        return system.write_output(bytes, count);
    }
    bool write_error(const char* bytes, size_t count) override
    {
        return system.write_error(bytes, count);
    }
    const char* error_text() override { return system.error_text(); }
    uint32_t calendar_time() override
    {
        return static_cast<uint32_t>(chosen("TAZBEL_TEST_CLOCK", 0));
    }
    uint16_t process_number() override
    {
        return static_cast<uint16_t>(chosen("TAZBEL_TEST_PROCESS", 1));
    }

private:
    tazbel::windows_platform system;
};

} // namespace

int main()
{
    static seeded_platform system;
    return tazbel::run(system);
}

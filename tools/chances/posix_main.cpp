// SPDX-License-Identifier: MIT
// tazbel-chances on POSIX systems, over the system services tazbel uses
// and the few it asks for beyond them.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "posix/posix_platform.hpp"
#include "tazbel_chances.hpp"

namespace {

class posix_tool final : public tazbel::chances::tool_system {
public:
    explicit posix_tool(tazbel::posix_platform& system)
        : system(system)
    {
    }

    // The file the descriptor stands for, opened again: the same pipe,
    // terminal or file, read through the platform like any other.
    bool open_standard_input() override { return system.open_data("/dev/stdin"); }

    uint64_t size_of(const char* name) override
    {
        struct stat status;
        bool known = name[0] == '-' && name[1] == '\0' ? fstat(STDIN_FILENO, &status) == 0
                                                       : stat(name, &status) == 0;
        return known && S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0;
    }

    bool error_is_terminal() override { return isatty(STDERR_FILENO) == 1; }
    bool output_is_terminal() override { return isatty(STDOUT_FILENO) == 1; }

    uint64_t milliseconds() override
    {
        struct timespec now = {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<uint64_t>(now.tv_sec) * 1000
            + static_cast<uint64_t>(now.tv_nsec) / 1000000;
    }

private:
    tazbel::posix_platform& system;
};

} // namespace

int main(int argc, char** argv)
{
    static tazbel::posix_platform system;
    posix_tool tool(system);
    return tazbel::chances::run_command(system, tool, tazbel::line_ends::as_written, argc, argv);
}

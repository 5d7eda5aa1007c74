// SPDX-License-Identifier: MIT
// A system for tests: the data file is a string in memory, standard output
// and the error stream are strings, and the clock and process number are
// chosen, so the seed is known.
#ifndef TAZBEL_TESTS_MEMORY_PLATFORM_HPP
#define TAZBEL_TESTS_MEMORY_PLATFORM_HPP

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "core/platform.hpp"

namespace tazbel::testing {

class memory_platform final : public platform {
public:
    explicit memory_platform(std::string data = {})
        : data(std::move(data))
    {
    }

    // A clock of 0 and a process number equal to the seed give that seed.
    static memory_platform seeded(uint16_t seed, std::string data)
    {
        memory_platform system(std::move(data));
        system.process = seed;
        return system;
    }

    bool open_data(const char* name) override
    {
        opened_name = name;
        position = 0;
        if (!openable)
            failure = open_failure;
        return openable;
    }

    long read_data(unsigned char* buffer, size_t size) override
    {
        ++reads;
        size_t end = std::min(data.size(), fail_at);
        if (position == fail_at) {
            failure = read_failure;
            return -1;
        }
        size_t count = std::min({size, end - position, largest_read});
        std::copy_n(data.data() + position, count, buffer);
        position += count;
        return static_cast<long>(count);
    }

    bool write_output(const char* bytes, size_t count) override
    {
        if (output_fails) {
            failure = write_failure;
            return false;
        }
        ++output_writes;
        output.append(bytes, count);
        return true;
    }

    bool write_error(const char* bytes, size_t count) override
    {
        ++error_writes;
        errors.append(bytes, count);
        return true;
    }

    const char* error_text() override { return failure.c_str(); }
    uint32_t calendar_time() override { return clock; }
    uint16_t process_number() override { return process; }

    // The file.
    std::string data;
    bool openable = true;
    size_t largest_read = static_cast<size_t>(-1); // a pipe gives less
    size_t fail_at = static_cast<size_t>(-1); // offset of a read error

    // The system's answers.
    uint32_t clock = 0;
    uint16_t process = 0;
    bool output_fails = false;
    // The system's words for the failures, as the C library's (copied: on
    // Windows strerror's every answer is the same buffer).
    std::string open_failure = strerror(ENOENT);
    std::string read_failure = strerror(EIO);
    std::string write_failure = strerror(ENOSPC);

    // What the program did.
    std::string opened_name;
    std::string output;
    std::string errors;
    size_t position = 0;
    int reads = 0;
    int output_writes = 0;
    int error_writes = 0;

private:
    std::string failure = strerror(0);
};

} // namespace tazbel::testing

#endif

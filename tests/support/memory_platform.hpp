// SPDX-License-Identifier: MIT
// A system for tests: the data file is a string in memory, standard output
// and the error stream are strings, and the clock and process number are
// chosen, so the seed is known.  The file may be read in place, in windows,
// as the POSIX platform reads a large file, and shrink as it is read.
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
        in_place = true;
        if (!openable)
            failure = open_failure;
        return openable;
    }

    // Windows of the file in place, as the POSIX platform shows them: a
    // shrinking before or while a window is read cuts it and ends the file
    // there, or where the window starts; a read error in a window leaves
    // it to read_data, after the pass took it and was told to undo.
    // The pass's work is built without type information, which UBSan's
    // check of a virtual call's object needs.
    __attribute__((no_sanitize("vptr"))) in_place_result read_in_place(in_place_work& work) override
    {
        if (window == 0 || !in_place)
            return in_place_result::unavailable;
        size_t number = windows++;
        if (number == unmappable_window) {
            in_place = false;
            return in_place_result::unavailable;
        }
        shrink_if(number, shrinking::before);
        if (position >= data.size() && fail_at != position)
            return in_place_result::ended;
        size_t length = std::min(window, data.size() - position);
        auto bytes = reinterpret_cast<const unsigned char*>(data.data()) + position;
        bool more = work.take(bytes, length);
        // A read error at the file's end is the last window's.
        if (fail_at < position + length || fail_at == data.size()) {
            work.undo();
            in_place = false;
            return in_place_result::unavailable;
        }
        if (shrink_if(number, shrinking::inside) && data.size() < position + length) {
            work.undo();
            length = data.size() > position ? data.size() - position : 0;
            more = work.take(bytes, length);
        }
        position += length;
        shrink_if(number, shrinking::after);
        return more && position < data.size() ? in_place_result::taken : in_place_result::ended;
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
    size_t window = 0; // bytes read in place at a time (blocks); 0: none
    size_t unmappable_window = static_cast<size_t>(-1); // read from this one on
    // The file shrinks to `to` bytes before, while or after window
    // number `window` (from 0) is read in place.
    struct shrinking {
        enum moment { before, inside, after };
        size_t window = static_cast<size_t>(-1);
        size_t to = 0;
        moment when = before;
    } shrinks;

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
    size_t windows = 0; // asked for in place, whether shown or not

private:
    // Shrinks the file if it shrinks then; whether it did.
    bool shrink_if(size_t number, shrinking::moment when)
    {
        if (number != shrinks.window || when != shrinks.when)
            return false;
        // Bytes taken before stay taken.
        data.resize(std::max(position, std::min(shrinks.to, data.size())));
        return true;
    }

    bool in_place = true;
    std::string failure = strerror(0);
};

} // namespace tazbel::testing

#endif

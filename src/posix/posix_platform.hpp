// SPDX-License-Identifier: MIT
// The system services the core asks for, on POSIX systems, over plain
// file descriptors.  A large regular file is read in place, a mapped
// window at a time, without the copy a read makes.
#ifndef TAZBEL_POSIX_PLATFORM_HPP
#define TAZBEL_POSIX_PLATFORM_HPP

#include <stdint.h>

#include "core/platform.hpp"

namespace tazbel {

// How a data file is read in place: windows of this many bytes (a multiple
// of 2 MiB, where the system maps the file's large pages whole), for a
// regular file of at least the smallest size; smaller files, and every
// other kind, are read.  The build may change both for the benchmark
// (CMakeLists.txt); bench/README.md has what was measured.
struct mapped_reading {
    size_t window;
    uint64_t smallest_file; // no file is mapped when this is 0
    // Once this many bytes were taken in place, the file is read from
    // there on if its windows lay in the page cache page by page (0:
    // never).
    uint64_t judged_after;
};

#ifndef TAZBEL_MAP_WINDOW
#error "TAZBEL_MAP_WINDOW must give the size of a mapped window"
#endif
#ifndef TAZBEL_MAP_SMALLEST
#error "TAZBEL_MAP_SMALLEST must give the smallest file read in place"
#endif
// The program's, from the build (CMakeLists.txt).
constexpr mapped_reading default_mapped_reading
    = {TAZBEL_MAP_WINDOW, TAZBEL_MAP_SMALLEST, uint64_t{32} << 20};

class posix_platform final : public platform {
public:
    // Made before the program starts, with no code run: the C++ runtime
    // would guard code run for a static object.
    constexpr explicit posix_platform(mapped_reading mapping = default_mapped_reading)
        : mapping(mapping)
    {
    }

    bool open_data(const char* name) override;
    long read_data(unsigned char* buffer, size_t size) override;
    in_place_result read_in_place(in_place_work& work) override;
    bool write_output(const char* bytes, size_t count) override;
    bool write_error(const char* bytes, size_t count) override;
    const char* error_text() override;
    uint32_t calendar_time() override;
    uint16_t process_number() override;

private:
    bool write_all(int descriptor, const char* bytes, size_t count);
    in_place_result read_from(uint64_t offset);

    mapped_reading mapping;
    int data = -1;
    int failure = 0; // errno of the last failed open, read or write
    bool in_place = false; // the file is read in place
    uint64_t file_size = 0; // its size when opened: what grows after is not read
    uint64_t next = 0; // where the next window starts
    uint64_t left = UINT64_MAX; // for read_data, once reading in place stops
    int lost = 0; // errno when read_data cannot go on from there
    long faults = 0; // the process's page faults before the first window
};

} // namespace tazbel

#endif

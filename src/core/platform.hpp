// SPDX-License-Identifier: MIT
// The services the program needs from the system it runs on.  The core
// reaches the outside world only through this interface, so the same core
// builds for Linux, for DOS and for tests that use in-memory files.
#ifndef TAZBEL_PLATFORM_HPP
#define TAZBEL_PLATFORM_HPP

#include <stddef.h>
#include <stdint.h>

namespace tazbel {

class platform {
public:
    // Opens the named data file for reading; false when it cannot be
    // opened as a file (a folder counts as a failure), and error_text says
    // why where the system tells.  Opened again, the file is read again
    // from its start.
    virtual bool open_data(const char* name) = 0;

    // Reads up to size bytes of the data file: the count read, 0 at its
    // end, or a negative value on a read error (see error_text).
    virtual long read_data(unsigned char* buffer, size_t size) = 0;

    // Writes all the bytes to standard output, or to the error stream;
    // false when they could not all be written (see error_text).
    virtual bool write_output(const char* bytes, size_t count) = 0;
    virtual bool write_error(const char* bytes, size_t count) = 0;

    // The system's text for the last failed read or write, or open.
    virtual const char* error_text() = 0;

    // Seconds since 1970-01-01 00:00:00 UTC, its low 32 bits.
    virtual uint32_t calendar_time() = 0;

    // A number the system gives the running process.
    virtual uint16_t process_number() = 0;

protected:
    ~platform() = default;
};

} // namespace tazbel

#endif

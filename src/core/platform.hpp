// SPDX-License-Identifier: MIT
// The services the program needs from the system it runs on.  The core
// reaches the outside world only through this interface, so the same core
// builds for Linux, for DOS and for tests that use in-memory files.
#ifndef TAZBEL_PLATFORM_HPP
#define TAZBEL_PLATFORM_HPP

#include <stddef.h>
#include <stdint.h>

namespace tazbel {

// What a pass does with bytes of the data file that the system shows where
// they lie (platform::read_in_place), without a copy.
class in_place_work {
public:
    // Takes the file's next size bytes, from a block boundary; a short
    // block comes only last in the file.  False when the data ends in them.
    virtual bool take(const unsigned char* bytes, size_t size) = 0;

    // Puts the pass back as it was before the last take, which the system
    // cut short (the file shrank under it), so that it takes the same
    // bytes again, fewer of them.
    virtual void undo() = 0;

protected:
    ~in_place_work() = default;
};

// How reading in place went.
enum class in_place_result {
    taken, // a stretch was taken, and the file goes on
    ended, // the file ended, or the work said the data did
    unavailable, // nothing taken: read_data reads the file from here on
};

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

    // Hands work the data file's next stretch where it lies in memory, and
    // takes it back when work is done with it.  A system that cannot, or a
    // file it does not pay to read so (a pipe, a device, a small file),
    // says unavailable, and the file is read with read_data from where
    // the last stretch ended; it never is again.
    virtual in_place_result read_in_place(in_place_work& work)
    {
        static_cast<void>(work);
        return in_place_result::unavailable;
    }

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

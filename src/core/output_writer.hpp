// SPDX-License-Identifier: MIT
// Standard output, buffered, for every program of the project: tazbel
// writes its line through it, tazbel-chances its tables and findings.  The
// bytes go out through the platform, and so through its write loop
// (write_loop.hpp), in as few writes as the buffer allows.
#ifndef TAZBEL_OUTPUT_WRITER_HPP
#define TAZBEL_OUTPUT_WRITER_HPP

#include <stddef.h>

#include "platform.hpp"

namespace tazbel {

// How an LF goes out: as it stands, or as CR LF, the DOS line end.
enum class line_ends { as_written, dos };

class output_writer {
public:
    // Buffers into buffer, of size bytes (at least 2, room for a CR LF).
    output_writer(platform& system, char* buffer, size_t size, line_ends ends)
        : system(system)
        , buffer(buffer)
        , size(size)
        , ends(ends)
    {
    }

    // Writes count bytes, or a NUL-terminated string; false once a write
    // has failed.
    bool write(const char* bytes, size_t count);
    bool write(const char* text);

    // Writes out what is buffered; false if any write failed.  After a
    // failed write nothing more is written, so that the output has no hole
    // where the lost bytes were.
    bool flush();
    bool failed() const { return failure; }

private:
    platform& system;
    char* buffer;
    size_t size;
    line_ends ends;
    size_t used = 0;
    bool failure = false;
};

} // namespace tazbel

#endif

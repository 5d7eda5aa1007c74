// SPDX-License-Identifier: MIT
#include "output_writer.hpp"

#include "text_stream.hpp"

namespace tazbel {

// Gathers bytes in the buffer and flushes when a pair might not fit; the last bytes wait there
// until the caller flushes.
bool output_writer::write(const char* bytes, size_t count)
{
    for (size_t i = 0; i < count && !failure; ++i) {
        // Room for a CR LF pair.
        if (used + 2 > size)
            flush();
        if (bytes[i] == line_feed && ends == line_ends::dos)
            buffer[used++] = carriage_return;
        buffer[used++] = bytes[i];
    }
    return !failure;
}

bool output_writer::write(const char* text)
{
    size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return write(text, length);
}

bool output_writer::flush()
{
    if (used > 0 && !failure && !system.write_output(buffer, used))
        failure = true;
    // Emptied after a failure too, since write still stores the current byte and needs the room.
    used = 0;
    return !failure;
}

} // namespace tazbel

// SPDX-License-Identifier: MIT
// DOS text streams.  The data file is read as DOS text: carriage returns
// vanish and the 0x1A end-of-file mark cuts the text; standard output is
// written with DOS line ends.
#ifndef TAZBEL_TEXT_STREAM_HPP
#define TAZBEL_TEXT_STREAM_HPP

#include <stddef.h>

#include "block_reader.hpp"
#include "platform.hpp"

namespace tazbel {

constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';
constexpr char end_of_file_mark = '\x1A';

enum class read_result { line, end, error };

// Decodes a block of DOS text in place: drops every CR and stops at the
// first mark.  Returns the bytes kept at the start of the block; marked
// tells whether a mark cut it short.
inline size_t decode_block(unsigned char* block, size_t size, bool& marked)
{
    size_t kept = 0;
    marked = false;
    for (size_t i = 0; i < size; ++i) {
        unsigned char byte = block[i];
        if (byte == static_cast<unsigned char>(end_of_file_mark)) {
            marked = true;
            break;
        }
        if (byte != static_cast<unsigned char>(carriage_return))
            block[kept++] = byte;
    }
    return kept;
}

class text_reader {
public:
    // Reads the data file through buffer, whose size is a whole number of
    // blocks; the file is read a buffer at a time and decoded by block.
    text_reader(platform& system, unsigned char* buffer, size_t size);

    // Reads one line into line as a NUL-terminated string: bytes up to and
    // including an LF, or capacity - 1 bytes, whichever comes first.  A
    // line cut short by the end of the data is still a line.
    read_result read_line(char* line, size_t capacity);

    // The bytes the last line read holds, NULs included.
    size_t length() const { return line_length; }

private:
    enum class block_result { bytes, end, error };

    block_result next_block();
    void refill();

    platform& system;
    unsigned char* buffer;
    size_t size;
    size_t filled = 0; // raw bytes in the buffer
    size_t next = 0; // start of the next undecoded block
    size_t cursor = 0; // next byte of the decoded block
    size_t decoded_end = 0; // end of the decoded block
    bool file_ended = false;
    bool read_failed = false; // reported once the bytes before it are used
    size_t line_length = 0; // bytes of the last line read
};

class text_writer {
public:
    explicit text_writer(platform& system)
        : system(system)
    {
    }

    // Writes a NUL-terminated string, every LF as CR LF.
    bool write(const char* text);

    // Writes out what is buffered; false if any write failed.
    bool flush();

private:
    platform& system;
    char buffer[1024];
    size_t used = 0;
    bool failed = false;
};

} // namespace tazbel

#endif

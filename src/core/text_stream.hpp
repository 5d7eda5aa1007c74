// SPDX-License-Identifier: MIT
// DOS text streams.  The data file is read as DOS text: carriage returns
// vanish and the 0x1A end-of-file mark cuts the text.  Standard output is
// written with DOS line ends by output_writer (output_writer.hpp).
#ifndef TAZBEL_TEXT_STREAM_HPP
#define TAZBEL_TEXT_STREAM_HPP

#include <stddef.h>

#include "block_reader.hpp"
#include "platform.hpp"

namespace tazbel {

constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';
constexpr char end_of_file_mark = '\x1A';

// What the line read gives: a candidate, the end of the data, or a read
// error.
enum class read_result { candidate, end, error };

// What one block of DOS text holds for the line read.
enum class block_text {
    bytes, // text, handed on
    nothing, // only CRs, or no byte: the text goes on with the next block
    end_of_data, // a mark with nothing but CRs before it in its block
};

// The DOS text of one block: every byte up to the first mark but the CRs
// is handed to keep, in order.  The mark and the rest of its block are
// dropped, and not remembered: the next block is text again, as DOS had it.
//
// This and the line read below are one of the three places the DOS text
// rules hold, which must agree (HACKING.md, "Three places, one set of
// rules").
template <class keeper>
block_text decode_block(const unsigned char* block, size_t size, keeper&& keep)
{
    bool kept = false;
    for (size_t i = 0; i < size; ++i) {
        unsigned char byte = block[i];
        if (byte == static_cast<unsigned char>(end_of_file_mark))
            return kept ? block_text::bytes : block_text::end_of_data;
        if (byte != static_cast<unsigned char>(carriage_return)) {
            keep(byte);
            kept = true;
        }
    }
    return kept ? block_text::bytes : block_text::nothing;
}

class text_reader {
public:
    // Reads the data file through buffer, whose size is a whole number of
    // blocks; the file is read a buffer at a time and decoded by block.
    text_reader(platform& system, unsigned char* buffer, size_t size);

    // The line read: the next candidate into line (the line buffer) as a
    // NUL-terminated string, the bytes up to and including an LF, or
    // capacity - 1 bytes, whichever comes first.  A candidate cut short by
    // the end of the data is still a candidate.
    read_result read_line(char* line, size_t capacity);

    // The bytes of the last candidate read, NULs included.
    size_t length() const { return candidate_length; }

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
    size_t candidate_length = 0; // bytes of the last candidate read
};

} // namespace tazbel

#endif

// SPDX-License-Identifier: MIT
#include "text_stream.hpp"

namespace tazbel {

// Hands out candidates through one buffer: refill loads raw blocks, next_block decodes one where
// it lies, and read_line copies from cursor up to decoded_end. A candidate can span blocks and
// refills, because its earlier bytes are already in the caller's line when the buffer is
// overwritten.
text_reader::text_reader(platform& system, unsigned char* buffer, size_t size)
    : system(system)
    , buffer(buffer)
    , size(size - size % block_size)
{
}

void text_reader::refill()
{
    fill_result fill = fill_blocks(system, buffer, size);
    filled = fill.filled;
    next = 0;
    file_ended = fill.ended;
    read_failed = fill.failed;
}

text_reader::block_result text_reader::next_block()
{
    for (;;) {
        if (next == filled) {
            // Looked at only when the raw bytes are used up, so whole blocks read before a failure
            // are still delivered.
            if (read_failed)
                return block_result::error;
            if (file_ended)
                return block_result::end;
            refill();
            continue;
        }
        size_t start = next;
        // With 1300 bytes filled, the block at 1024 stops at 1300.
        size_t stop = filled - start < block_size ? filled : start + block_size;
        next = stop;

        // The block decoded in place: the text never outruns the bytes.
        size_t kept = start;
        block_text text = decode_block(buffer + start, stop - start,
            [this, &kept](unsigned char byte) { buffer[kept++] = byte; });
        if (text == block_text::bytes) {
            cursor = start;
            decoded_end = kept;
            return block_result::bytes;
        }
        // A block of nothing but CRs falls through to the next one.
        if (text == block_text::end_of_data)
            return block_result::end;
    }
}

read_result text_reader::read_line(char* line, size_t capacity)
{
    // A capacity of 500 splits a 1200-byte line into 499, 499 and 202 bytes.
    size_t limit = capacity - 1;
    size_t stored = 0;
    while (stored < limit) {
        if (cursor == decoded_end) {
            block_result result = next_block();
            // An error gives up the bytes already stored, while the end of the data delivers them.
            if (result == block_result::error)
                return read_result::error;
            if (result == block_result::end) {
                if (stored == 0)
                    return read_result::end;
                break;
            }
        }
        size_t available = decoded_end - cursor;
        size_t wanted = limit - stored;
        size_t count = available < wanted ? available : wanted;
        bool complete = false;
        for (size_t i = 0; i < count; ++i) {
            char byte = static_cast<char>(buffer[cursor + i]);
            line[stored++] = byte;
            if (byte == line_feed) {
                // Shortened so that cursor stops just past the LF, where the next candidate
                // starts.
                count = i + 1;
                complete = true;
                break;
            }
        }
        cursor += count;
        if (complete)
            break;
    }
    line[stored] = '\0';
    candidate_length = stored;
    return read_result::candidate;
}

} // namespace tazbel

// SPDX-License-Identifier: MIT
// Reading the data file in whole 512-byte blocks, the unit in which DOS
// read text files, whatever sizes the system's reads come back in.
#ifndef TAZBEL_BLOCK_READER_HPP
#define TAZBEL_BLOCK_READER_HPP

#include <stddef.h>

#include "platform.hpp"

namespace tazbel {

// A block: 512 bytes of the file, starting at a multiple of 512.  DOS read
// text files a block at a time, and both the carriage-return removal and
// the end-of-file mark act on one block at a time.
constexpr size_t block_size = 512;

// How filling a buffer from the data file went.
struct fill_result {
    size_t filled; // bytes now in the buffer
    bool ended; // the file has no more bytes
    bool failed; // a read failed after the bytes filled
};

// Fills size bytes of buffer from the data file, however the system splits
// the reads (a pipe gives what it has), so that blocks keep their places in
// the file.  A failed read drops the block it cut short.
fill_result fill_blocks(platform& system, unsigned char* buffer, size_t size);

} // namespace tazbel

#endif

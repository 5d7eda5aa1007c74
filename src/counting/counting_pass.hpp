// SPDX-License-Identifier: MIT
// The counting pass: the selection pass of the POSIX and Windows programs.
//
// The draws do not depend on the data, so the pieces the selection will
// take are known ahead from the seed (taken_lines.hpp).  The pass counts
// the pieces between two taken ones many bytes at a time, and copies only
// the taken ones; it chooses exactly the line the portable pass chooses.
//
// Its words:
// - block: 512 bytes of the file at a multiple of 512, the unit in which
//   DOS drops CRs and honours the mark (core/block_reader.hpp);
// - chunk: 64 bytes of a block at a multiple of 64, the width of a mask;
// - piece: what the line read delivers, a line of up to 499 bytes and its
//   LF, or 499 bytes of a longer one; every piece is judged on one draw;
// - plain block: a block with no LF, CR or mark, which only lengthens the
//   piece in progress; a block with no low byte (below 0x1B) is plain;
// - summary: what a kernel tells of a block that is not plain: its LF count,
//   the masks of its first and last chunks with an LF, whether an LF stands
//   in chunks 1 to 6, whether it holds CRs or a mark, and the CR mask of its
//   last chunk (kernels.hpp);
// - batch: up to 32 blocks summarised together; a batch of short lines has
//   no mark, nor any byte between CR and the mark, and an LF in every 128
//   bytes, and is counted as one.
//
// Why counting from a summary gives exactly the pieces the line read would
// deliver.  The line read ends a piece at an LF, or when it holds 499 bytes,
// CRs not counted: they are gone before it.  A mark cuts its block short;
// blocks with a mark are always decoded a byte at a time.  Otherwise, for a
// block entered with `stored` bytes of a piece in progress:
// - a plain block adds 512 bytes to the piece in progress, which the split
//   into 499-byte pieces turns into whole pieces and bytes over;
// - its first LF ends the piece in progress after stored + first bytes, cut
//   into pieces of 499 where it is that long;
// - every later LF ends exactly one piece when no gap between two LFs
//   reaches 499 bytes.  That holds when the first and last LF stand fewer
//   than 499 bytes apart, or when an LF stands in chunks 1 to 6: every gap
//   then ends or starts within bytes 64 to 447, so none exceeds 447 bytes;
// - the bytes after the last LF are the next piece in progress.
// A batch of short lines is counted the same way, as one block: no two of
// its LFs stand 256 bytes apart, so every LF after its first ends exactly
// one piece; the first ends the piece in progress after stored + first
// bytes less the CRs before it, and the bytes after the last LF, less their
// CRs, fewer than 128, are the next piece in progress.
// CRs only shorten lengths, so raw lengths are bounds: a block with CRs is
// counted from its summary only when the raw first length stays below the
// limit and its last LF stands in the last chunk, whose CR mask then gives
// the exact length after it.  Any other block is counted from its full
// masks, or decoded byte by byte when it may hold the piece taken next.
#ifndef TAZBEL_COUNTING_PASS_HPP
#define TAZBEL_COUNTING_PASS_HPP

#include <stddef.h>
#include <stdint.h>

#include "core/platform.hpp"
#include "core/text_stream.hpp"
#include "kernels.hpp"

namespace tazbel {

// The selection pass (core/selection_pass.hpp) with the given kernels.
read_result choose_by_counting(const kernel_set& kernels, platform& system, uint16_t seed,
    unsigned char* buffer, size_t size, char* chosen);

} // namespace tazbel

#endif

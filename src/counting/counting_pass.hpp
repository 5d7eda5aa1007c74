// SPDX-License-Identifier: MIT
// The counting pass: the selection pass of the POSIX and Windows programs,
// and one of the three places the DOS text rules hold, which must agree
// (HACKING.md, "Three places, one set of rules").
//
// The draws do not depend on the data, so the candidates the selection will
// take are known ahead from the seed (taken_candidates.hpp).  The pass
// counts the candidates between two taken ones many bytes at a time, and
// copies only the taken ones; it chooses exactly the candidate the portable
// pass chooses.
//
// Its words:
// - block: 512 bytes of the file at a multiple of 512, the unit in which
//   DOS drops CRs and honours the mark (core/block_reader.hpp);
// - chunk: 64 bytes of a block at a multiple of 64, the width of a mask;
// - candidate: what the line read delivers, the bytes up to and including
//   an LF, or 499 bytes when no LF comes among them: at most 499 bytes
//   including its LF, so that a line of 499 bytes and its LF is two
//   candidates, the 499 bytes and the LF alone, and a longer line is read
//   in pieces of 499.  Every candidate is judged on one draw;
// - plain block: a block with no LF, CR or mark, which only lengthens the
//   candidate in progress; a block with no low byte (below 0x1B) is plain;
// - summary: what a kernel tells of a block that is not plain: its LF count,
//   the masks of its first and last chunks with an LF, whether an LF stands
//   in chunks 1 to 6, whether it holds CRs or a mark, and the CR mask of its
//   last chunk (kernels.hpp);
// - batch: up to 32 blocks summarised together; a batch of short lines has
//   no mark, nor any byte between CR and the mark, and an LF in every 128
//   bytes, and is counted as one.
//
// Why counting gives exactly the candidates the line read delivers.  The
// line read takes the decoded text (CRs dropped, each block cut at its
// first mark: core/text_stream.hpp) and ends a candidate at an LF or when
// it holds 499 bytes.  So n decoded bytes without an LF, after s bytes of a
// candidate in progress, end (s + n) / 499 candidates and leave
// (s + n) % 499 in progress (split_into_candidates); an LF after them ends
// one more.  Between two LFs, then, at most 498 bytes make exactly one
// candidate with the second LF.  A block with a mark, and a block that may
// hold the candidate taken next (the one in progress, one it ends, or the
// one it leaves in progress: candidate_counter.hpp), is decoded byte by
// byte.  Every other block is counted one of three ways, and the tests hold
// each against the model (tests/unit/block_counts_test.cpp).
//
// A run of plain blocks (counting_pass.cpp).  A block is 499 + 13 bytes, so
// c plain blocks after s bytes in progress end c candidates and
// (s + 13c) / 499 more, and leave (s + 13c) % 499.  In a batch c is at most
// 32: s + 13c is at most 498 + 416 = 914, at most one candidate more.
//
// A block from its summary (count_from_summary in block_counts.hpp), where
// first and last are the offsets of its first and last LF:
// - with no LF and no CR, it is counted as a plain block;
// - with no CR, the candidate in progress ends at the first LF, after
//   s + first bytes, split as above.  Every later LF ends exactly one
//   candidate when no two LFs in a row have more than 498 bytes between
//   them.  The summary tells that when last - first is at most 499 (at most
//   498 bytes between the first LF and the last), or when an LF stands in
//   chunks 1 to 6 (bytes 64 to 447): every two LFs in a row then stand
//   within bytes 0 to 447 or within 64 to 511, with at most 446 bytes
//   between.  The 511 - last bytes after the last LF are the next candidate
//   in progress, split as above (499 and more when last is 12 or less);
// - with CRs, which only shorten what the LFs alone measure, the raw
//   lengths are bounds.  The summary tells only when s + first is below 499
//   raw bytes, so that the first LF ends exactly one candidate; when the
//   LFs after it stand as above; and when the last LF stands in the last
//   chunk (last at least 448), whose CR mask the summary holds: the bytes
//   after the last LF are 511 - last less the CRs among them;
// - else the block is counted LF by LF from its full masks
//   (count_from_masks), every length less the CRs in it.
//
// A batch of short lines (counting_pass.cpp): no mark, nor any byte
// between CR and the mark, and an LF in each 128-byte window of the batch.
// CRs may stand anywhere in it, and only shorten what the LFs alone
// measure.  The first LF stands in the first window, so the candidate in
// progress ends there after s + first bytes less the CRs before it, split
// as above (they are counted only where s + first reaches 499: below, the
// split is the same without them).  Two LFs in a row stand in the same
// window or in windows side by side, with at most 254 bytes between, so
// every LF after the first ends exactly one candidate.  Fewer than 128
// bytes, less than a candidate, follow the last LF, in the last window:
// less their CRs, they are the next candidate in progress, with no split.
//
// The bounds are held where the code counts on them: static_asserts in
// kernels.hpp (LF, CR and the mark are low bytes; a batch fits a mask),
// block_counts.hpp (an LF in chunks 1 to 6) and counting_pass.cpp (two
// windows and a run of plain blocks within their limits); longest_candidate
// (core/selection_pass.hpp) is the line read's capacity less its NUL.
#ifndef TAZBEL_COUNTING_PASS_HPP
#define TAZBEL_COUNTING_PASS_HPP

#include <stddef.h>
#include <stdint.h>

#include "core/platform.hpp"
#include "core/selection_pass.hpp"
#include "core/text_stream.hpp"
#include "kernels.hpp"

namespace tazbel {

// The pass of the POSIX and Windows programs.
class counting_pass final : public selection_pass {
public:
    // With the best kernels this processor runs, chosen as the pass starts.
    constexpr counting_pass() = default;
    // With the given kernels, for the tests.
    explicit constexpr counting_pass(const kernel_set& kernels)
        : given(&kernels)
    {
    }

    read_result choose(platform& system, uint16_t seed, unsigned char* buffer, size_t size,
        char* chosen) const override;

private:
    const kernel_set* given = nullptr; // none: the best
};

} // namespace tazbel

#endif

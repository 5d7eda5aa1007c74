// SPDX-License-Identifier: MIT
// The bookkeeping of the counting pass: it follows the line read over the
// decoded text without storing it.  It knows how many pieces the line read
// has delivered, how many bytes the piece in progress holds, and which
// piece is taken next; it copies that piece alone into the chosen buffer.
#ifndef TAZBEL_PIECE_COUNTER_HPP
#define TAZBEL_PIECE_COUNTER_HPP

#include <stddef.h>
#include <stdint.h>

#include "core/selection_pass.hpp"
#include "kernels.hpp"
#include "taken_lines.hpp"

namespace tazbel {

class piece_counter {
public:
    piece_counter(uint16_t seed, zero_draw_search search, char* chosen)
        : taken(seed, search)
        , chosen(chosen)
    {
        wanted = taken.next();
    }

    // The bytes of the piece in progress, and the pieces delivered.
    size_t in_progress() const { return stored; }
    uint64_t pieces_delivered() const { return delivered; }

    // Whether a stretch of text that ends `ended` pieces holds no piece
    // taken: neither the piece in progress, nor those it ends, nor the one
    // it leaves in progress.
    bool none_taken_among(uint64_t ended) const { return wanted > delivered + ended + 1; }

    // Passes over such a stretch: `ended` pieces delivered and `left` bytes
    // of the next one in progress.
    void skip(uint64_t ended, size_t left)
    {
        delivered += ended;
        stored = left;
    }

    // The byte-by-byte account, with CRs and marks already dealt with:
    // one byte of decoded text.
    void add(char byte)
    {
        if (stored == 0 && delivered + 1 == wanted)
            copying = true;
        if (copying)
            chosen[stored] = byte;
        if (++stored == piece_limit || byte == line_feed)
            end_piece();
    }

    // A mark first in its block, which ends the data: a piece in progress
    // is delivered and the text goes on with the next block.  False when no
    // piece was in progress, so that the pass ends.
    bool end_of_data()
    {
        if (stored == 0)
            return false;
        end_piece();
        return true;
    }

    // The end of the file: a piece cut short by it is still a piece.
    void end_of_file()
    {
        if (stored > 0)
            end_piece();
    }

private:
    void end_piece()
    {
        ++delivered;
        if (copying) {
            chosen[stored] = '\0';
            copying = false;
            wanted = taken.next();
        }
        stored = 0;
    }

    taken_lines taken;
    uint64_t wanted; // the number of the next piece taken
    uint64_t delivered = 0; // pieces the line read has delivered
    size_t stored = 0; // bytes of the piece in progress
    bool copying = false; // the piece in progress is the one taken
    char* chosen;
};

// Adds the whole pieces in a length of text to pieces and returns the bytes
// over.  The lengths here are mostly at most a piece in progress and a
// block, so at most two pieces, found without a branch: inside long lines
// where a piece ends is anyone's guess, and a wrong guess costs more than
// the comparisons.
inline size_t split_into_pieces(size_t length, uint64_t& pieces)
{
    if (length < 3 * piece_limit) {
        size_t whole = size_t{length >= piece_limit} + size_t{length >= 2 * piece_limit};
        pieces += whole;
        return length - whole * piece_limit;
    }
    for (; length >= piece_limit; length -= piece_limit)
        ++pieces;
    return length;
}

} // namespace tazbel

#endif

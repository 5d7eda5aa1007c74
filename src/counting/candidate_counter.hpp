// SPDX-License-Identifier: MIT
// The bookkeeping of the counting pass: it follows the line read over the
// decoded text without storing it.  It knows how many candidates the line
// read has delivered, how many bytes the candidate in progress holds, and
// which candidate is taken next; it copies that one alone into the chosen
// buffer.
#ifndef TAZBEL_CANDIDATE_COUNTER_HPP
#define TAZBEL_CANDIDATE_COUNTER_HPP

#include <stddef.h>
#include <stdint.h>

#include "core/selection_pass.hpp"
#include "kernels.hpp"
#include "taken_candidates.hpp"

namespace tazbel {

class candidate_counter {
public:
    candidate_counter(uint16_t seed, zero_draw_search search, char* chosen)
        : taken(seed, search)
        , chosen(chosen)
    {
        wanted = taken.next();
    }

    // The bytes of the candidate in progress, and the candidates delivered.
    size_t in_progress() const { return stored; }
    uint64_t candidates_delivered() const { return delivered; }

    // Whether a stretch of text that ends `ended` candidates holds none
    // taken: neither the candidate in progress, nor those it ends, nor the
    // one it leaves in progress.
    bool none_taken_among(uint64_t ended) const { return wanted > delivered + ended + 1; }

    // Passes over such a stretch: `ended` candidates delivered and `left`
    // bytes of the next one in progress.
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
        if (++stored == longest_candidate || byte == line_feed)
            end_candidate();
    }

    // A mark first in its block, which ends the data: a candidate in
    // progress is delivered and the text goes on with the next block.  False
    // when none was in progress, so that the pass ends.
    bool end_of_data()
    {
        if (stored == 0)
            return false;
        end_candidate();
        return true;
    }

    // The end of the file: a candidate cut short by it is still one.
    void end_of_file()
    {
        if (stored > 0)
            end_candidate();
    }

private:
    void end_candidate()
    {
        ++delivered;
        if (copying) {
            chosen[stored] = '\0';
            copying = false;
            wanted = taken.next();
        }
        stored = 0;
    }

    taken_candidates taken;
    uint64_t wanted; // the number of the next candidate taken
    uint64_t delivered = 0; // candidates the line read has delivered
    size_t stored = 0; // bytes of the candidate in progress
    bool copying = false; // the candidate in progress is the one taken
    char* chosen;
};

// Text without an LF is read in pieces of longest_candidate bytes: adds the
// whole pieces in a length of it to candidates and returns the bytes over.
// The lengths here are mostly at most a candidate in progress and a block,
// so at most two pieces, found without a branch: inside long lines where a
// piece ends is anyone's guess, and a wrong guess costs more than the
// comparisons.
inline size_t split_into_candidates(size_t length, uint64_t& candidates)
{
    if (length < 3 * longest_candidate) {
        size_t whole
            = size_t{length >= longest_candidate} + size_t{length >= 2 * longest_candidate};
        candidates += whole;
        return length - whole * longest_candidate;
    }
    for (; length >= longest_candidate; length -= longest_candidate)
        ++candidates;
    return length;
}

} // namespace tazbel

#endif

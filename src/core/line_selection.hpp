// SPDX-License-Identifier: MIT
// Choosing one line at random in a single pass: the rule that decides
// whether a candidate (each result of the line read, text_stream.hpp)
// replaces the one chosen so far, on a draw of the 15-bit generator
// (generator.hpp).
#ifndef TAZBEL_LINE_SELECTION_HPP
#define TAZBEL_LINE_SELECTION_HPP

#include <stdint.h>

#include "generator.hpp"

namespace tazbel {

// The largest value a draw can take (not the number of values it can take:
// the rule below divides by it and keeps that bias on purpose).
constexpr uint32_t selection_limit = 32767;

// The seed is the 16-bit wrap-around sum of both halves of the calendar time
// and the process number.
uint16_t seed_from(uint32_t calendar_time, uint16_t process_number);

// Whether the candidate of this number (from 1) is taken with this draw.
// The first is taken on every draw, so a file with a candidate always
// prints one (the DOS program refused it on the draw 32767); every later
// one when draw < 32767.0 / number, in the exact integer form of that test.
inline bool is_taken(uint16_t draw, uint64_t number)
{
    if (number <= 1)
        return true;
    // From the limit on, the quotient is at most 1.0: only the draw 0 is
    // below it.  Below the limit the product fits in 32 bits.
    if (number >= selection_limit)
        return draw == 0;
    return uint32_t{draw} * static_cast<uint32_t>(number) < selection_limit;
}

// Copies a NUL-terminated candidate, up to and including its NUL.
void copy_candidate(char* to, const char* from);

// Offers every candidate, in order, to the selection; each offer costs one
// draw.
class line_selection {
public:
    explicit line_selection(generator& source)
        : source(source)
    {
    }

    // Judges the next candidate and copies it into chosen when it is taken.
    void offer(const char* candidate, char* chosen)
    {
        if (is_taken(source.draw(), line_count))
            copy_candidate(chosen, candidate);
        ++line_count;
    }

    uint64_t candidates_offered() const { return line_count - 1; }

private:
    generator& source;
    uint64_t line_count = 1; // the line count: the number of the candidate judged
};

} // namespace tazbel

#endif

// SPDX-License-Identifier: MIT
// The line tazbel prints from a file of n lines, for every one of its
// 65,536 seeds at once: the real figures, since one seed fixes every draw
// of a run.  Found in well under a second for any n, without drawing every
// draw of every seed.
//
// Its words:
// - place: how many steps of the generator lead from the state 0 to a
//   state.  The generator runs through all 2^32 states in one cycle, so
//   every state has one place, and the state for line k of seed s is k
//   places after the state s;
// - class: the places alike in their low 16 bits.
//
// Why the places of the states with a given draw are known.  The low 16
// bits of the state are a generator of their own, of period 2^16: a step
// of 2^16 places leaves them as they are and adds to the high 16 bits an
// odd number that depends on the low bits alone.  Along a class the high
// halves therefore run through all 2^16 values in steps of that number, so
// in each class exactly one place in every 2^31 has a state with a given
// draw (bits 16 to 30), found by one multiplication by the step's inverse.
// Bit 31 is no part of a draw: the draws repeat every 2^31 places.
//
// How the printed line, the last line taken, is found:
// - lines up to walked_lines are judged on their draws, every seed at
//   once: for one line, the states of all seeds are a multiple of the seed
//   apart, so each costs an addition;
// - a later line below the selection limit is taken only by a few small
//   draws; for each such draw and each of its 65,536 places, the seeds that
//   meet that place at a line that the draw takes are looked up among the
//   seeds sorted by place;
// - from the limit on only the draw 0 takes a line: a seed's last zero draw
//   up to line n is the nearest place of a zero draw at or before its own
//   place plus n, a binary search among the 65,536 sorted places.
//
// The tables take 1.5 MiB, whatever n; they are made once, at the first
// call, from 65,536 steps of the generator and a sort.
//
// Below them, what those lines add up to: the figures of one row.
#ifndef TAZBEL_TOOLS_PRINTED_LINES_HPP
#define TAZBEL_TOOLS_PRINTED_LINES_HPP

#include <stdint.h>

namespace tazbel::chances {

// Every seed the program can start from: the seed has 16 bits, and each is
// as likely as any other (the clock's low half runs through them all).
constexpr uint32_t seed_count = 65536;

// The number of values a draw can take, 0 to 32767.
constexpr uint32_t draw_count = 32768;

// How many of the draw_count draws take the line with this number: the
// draws below that count do.
uint32_t taking_draws(uint64_t line_number);

// Sets printed[seed] to the number of the line that tazbel, seeded with
// seed, prints from a file of `lines` lines (1 or more).
void find_printed_lines(uint64_t lines, uint64_t (&printed)[seed_count]);

// Every seed draws a 0, and so takes a line, among any this many lines in
// a row: the widest gap between two places of a zero draw.  So from a file
// of n lines no seed prints a line before line n - this + 1.
uint64_t lines_within_which_every_seed_takes_one();

// A line and the number of seeds that print it.
struct line_seeds {
    uint64_t line;
    uint32_t seeds;
};

// What the printed lines of every seed add up to, for a file of n lines.
struct seed_counts {
    // Seeds that print one of lines 1 to n / 2, n / 2 rounded down, so that
    // the middle line of an odd count is in the second half.
    uint32_t first_half;
    uint32_t first_line; // seeds that print line 1
    uint32_t last_line; // seeds that print line n
    uint64_t unprinted; // lines that no seed prints
    // The line the most seeds print and the one the fewest print (0 when
    // some line is unprinted); the first such line where several are.
    line_seeds most;
    line_seeds least;
};

// The figures of a file of `lines` lines, from the line each seed prints;
// sorts printed by line.
seed_counts count_seeds(uint64_t lines, uint64_t (&printed)[seed_count]);

// The seeds that print each line, asked for line by line from line 1 on,
// from the printed lines sorted.
class seeds_by_line {
public:
    explicit seeds_by_line(const uint64_t (&sorted)[seed_count])
        : sorted(sorted)
    {
    }

    uint32_t seeds_of(uint64_t line);

private:
    const uint64_t (&sorted)[seed_count];
    uint32_t next = 0;
};

} // namespace tazbel::chances

#endif

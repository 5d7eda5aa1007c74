// SPDX-License-Identifier: MIT
// The tables tazbel-chances prints: a row for each line count, and the
// listing of every line of one file; the real figures, counted over the
// 65,536 seeds, or the ideal ones, taking every draw to be equally likely.
// A row's figures are worked out first (printed_lines.hpp,
// ideal_chances.hpp), then printed here.
#ifndef TAZBEL_TOOLS_CHANCE_TABLES_HPP
#define TAZBEL_TOOLS_CHANCE_TABLES_HPP

#include <stdint.h>

#include "ideal_chances.hpp"
#include "output.hpp"
#include "printed_lines.hpp"

namespace tazbel::chances {

enum class figures { real, ideal };

// The ideal figures of a file of n lines.
struct ideal_figures {
    chance first_half;
    chance first_line;
    chance last_line;
};
ideal_figures ideal_figures_of(uint64_t lines);

// The real figures of a file of n lines, from the line each seed prints
// (sorted on the way).
seed_counts real_figures_of(uint64_t lines, uint64_t (&printed)[seed_count]);

// The rows of a table, their columns as wide as the largest line count
// needs: the header, then a row per count, then what the columns mean.
class count_table {
public:
    count_table(output& out, figures kind, uint64_t largest_lines);
    void header();
    void row(uint64_t lines, const seed_counts& counts);
    void row(uint64_t lines, const ideal_figures& chances);
    void legend();

private:
    output& out;
    figures kind;
    size_t lines_width;
    size_t widths[6]; // of the real figures' columns
};

// Every line of a file of `lines` lines, as it is printed: in constant
// memory, however many lines; told on the progress line.
void list_every_line(output& out, progress_line& progress, figures kind, uint64_t lines);

} // namespace tazbel::chances

#endif

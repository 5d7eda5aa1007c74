// SPDX-License-Identifier: MIT
// The tables tazbel-chances prints: a row for each line count, and the
// listing of every line of one file; the real figures, counted over the
// 65,536 seeds, or the ideal ones, taking every draw to be equally likely.
#ifndef TAZBEL_TOOLS_CHANCE_TABLES_HPP
#define TAZBEL_TOOLS_CHANCE_TABLES_HPP

#include <stdint.h>

#include "output.hpp"

namespace tazbel::chances {

enum class figures { real, ideal };

// The rows of a table, their columns as wide as the largest line count
// needs: the header, then a row per count, then what the columns mean.
class count_table {
public:
    count_table(output& out, figures kind, uint64_t largest_lines);
    void header();
    void row(uint64_t lines);
    void legend();

private:
    output& out;
    figures kind;
    size_t lines_width;
    size_t widths[6]; // of the real figures' columns
};

// Every line of a file of `lines` lines, as it is printed: in constant
// memory, however many lines.
void list_every_line(output& out, figures kind, uint64_t lines);

} // namespace tazbel::chances

#endif

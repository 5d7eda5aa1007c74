// SPDX-License-Identifier: MIT
// The portable pass: every line is read and offered to the selection, one
// draw each, as the DOS program did.
#include "line_selection.hpp"
#include "selection_pass.hpp"

namespace tazbel {

namespace {

char line[line_capacity];
generator draws;

} // namespace

read_result choose_by_reading(
    platform& system, uint16_t seed, unsigned char* buffer, size_t size, char* chosen)
{
    draws.seed(seed);
    line_selection selection(draws);
    text_reader input(system, buffer, size);

    read_result result;
    while ((result = input.read_line(line, sizeof line)) == read_result::line)
        selection.offer(line, chosen);
    return result;
}

} // namespace tazbel

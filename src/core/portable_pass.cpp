// SPDX-License-Identifier: MIT
#include "portable_pass.hpp"

#include "line_selection.hpp"

namespace tazbel {

namespace {

// Offers each candidate, read into the shared line, to the selection until the read gives end or
// error, which is returned.
char line[line_capacity];
generator draws;

} // namespace

read_result portable_pass::choose(
    platform& system, uint16_t seed, unsigned char* buffer, size_t size, char* chosen) const
{
    // The generator outlives the call, so seeding here makes equal seeds give equal draws.
    draws.seed(seed);
    line_selection selection(draws);
    text_reader input(system, buffer, size);

    read_result result;
    while ((result = input.read_line(line, sizeof line)) == read_result::candidate)
        selection.offer(line, chosen);
    return result;
}

} // namespace tazbel

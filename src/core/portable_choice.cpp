// SPDX-License-Identifier: MIT
// The portable pass as the program's pass: TAZBEL.COM is built with it, and
// a POSIX or Windows program with -DTAZBEL_PASS=portable.
#include "selection_pass.hpp"

namespace tazbel {

read_result choose_line(
    platform& system, uint16_t seed, unsigned char* buffer, size_t size, char* chosen)
{
    return choose_by_reading(system, seed, buffer, size, chosen);
}

} // namespace tazbel

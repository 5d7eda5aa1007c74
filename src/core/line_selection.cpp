// SPDX-License-Identifier: MIT
#include "line_selection.hpp"

namespace tazbel {

// Folds time and process number into a seed, and copies taken candidates up to their first NUL.
uint16_t seed_from(uint32_t calendar_time, uint16_t process_number)
{
    auto low = static_cast<uint16_t>(calendar_time & 0xFFFF);
    auto high = static_cast<uint16_t>(calendar_time >> 16);
    // 0xFFFF + 1 + 5 wraps to 5.
    return static_cast<uint16_t>(low + high + process_number);
}

void copy_candidate(char* to, const char* from)
{
    while ((*to++ = *from++) != '\0') { }
}

} // namespace tazbel

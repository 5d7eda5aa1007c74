#include "line_selection.hpp"

namespace tazbel {

uint16_t seed_from(uint32_t calendar_time, uint16_t process_number)
{
    auto low = static_cast<uint16_t>(calendar_time & 0xFFFF);
    auto high = static_cast<uint16_t>(calendar_time >> 16);
    return static_cast<uint16_t>(low + high + process_number);
}

bool is_taken(uint16_t draw, uint64_t line_number)
{
    if (line_number <= 1)
        return true;
    // From the limit on, the quotient is at most 1.0: only the draw 0 is
    // below it.  Below the limit the product fits in 32 bits.
    if (line_number >= selection_limit)
        return draw == 0;
    return uint32_t{draw} * static_cast<uint32_t>(line_number) < selection_limit;
}

void copy_line(char* to, const char* from)
{
    while ((*to++ = *from++) != '\0') {
    }
}

} // namespace tazbel

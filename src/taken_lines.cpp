#include "taken_lines.hpp"

#include "line_selection.hpp"

namespace tazbel {

namespace {

// Steps of the sparse search run in lanes, each lane a number of lines ahead
// of the one before, so that the multiplications do not wait on each other.
constexpr int lanes = 16;

// The state bits a draw returns: a draw is 0 when all of them are clear.
constexpr uint32_t draw_bits = 0x7FFF0000;

uint32_t step(uint32_t state)
{
    return state * generator::multiplier + generator::increment;
}

// The generator stepped lanes times at once: state * multiplier + increment.
struct leap {
    uint32_t multiplier = 1;
    uint32_t increment = 0;
};

constexpr leap leap_of_lanes()
{
    leap jump;
    for (int i = 0; i < lanes; ++i) {
        jump.multiplier *= generator::multiplier;
        jump.increment = jump.increment * generator::multiplier + generator::increment;
    }
    return jump;
}

constexpr leap lanes_leap = leap_of_lanes();

} // namespace

uint64_t taken_lines::next()
{
    // Up to the limit every line is judged on its own draw.
    while (line + 1 < selection_limit) {
        state = step(state);
        ++line;
        if (is_taken(static_cast<uint16_t>((state >> 16) & 0x7FFF), line))
            return line;
    }
    // From the limit on only the draw 0 takes a line.
    return next_zero_draw();
}

uint64_t taken_lines::next_zero_draw()
{
    uint32_t lane[lanes];
    uint32_t ahead = state;
    for (int i = 0; i < lanes; ++i)
        lane[i] = ahead = step(ahead);
    for (;;) {
        uint32_t zero_draws = 0;
        for (int i = 0; i < lanes; ++i)
            zero_draws |= static_cast<uint32_t>((lane[i] & draw_bits) == 0) << i;
        if (zero_draws != 0) {
            int first = __builtin_ctz(zero_draws);
            state = lane[first];
            line += static_cast<uint64_t>(first) + 1;
            return line;
        }
        for (int i = 0; i < lanes; ++i)
            lane[i] = lane[i] * lanes_leap.multiplier + lanes_leap.increment;
        line += lanes;
    }
}

} // namespace tazbel

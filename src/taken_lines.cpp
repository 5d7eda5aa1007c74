#include "taken_lines.hpp"

#include "line_selection.hpp"
#include "processor_features.hpp"

namespace tazbel {

namespace {

// Steps of the sparse search run in lanes, each lane a number of lines ahead
// of the one before, so that the multiplications do not wait on each other.
constexpr int lanes = 32;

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

namespace {

// Steps the lanes until one of them draws 0; returns that lane and counts
// the lines passed in line.
[[gnu::always_inline]] inline int step_lanes_to_zero_draw(uint32_t* lane, uint64_t& line)
{
    for (;;) {
        // The smallest draw of all lanes, in a form that vectorises.
        uint32_t smallest = draw_bits;
        for (int i = 0; i < lanes; ++i)
            smallest = (lane[i] & draw_bits) < smallest ? lane[i] & draw_bits : smallest;
        if (smallest == 0) {
            int first = 0;
            while ((lane[first] & draw_bits) != 0)
                ++first;
            return first;
        }
        for (int i = 0; i < lanes; ++i)
            lane[i] = lane[i] * lanes_leap.multiplier + lanes_leap.increment;
        line += lanes;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// AVX2 multiplies eight 32-bit lanes in one instruction.
[[gnu::target("avx2")]] int step_lanes_to_zero_draw_avx2(uint32_t* lane, uint64_t& line)
{
    return step_lanes_to_zero_draw(lane, line);
}
#endif

int step_lanes(uint32_t* lane, uint64_t& line)
{
#if defined(__x86_64__) || defined(__i386__)
    if (runs_avx2())
        return step_lanes_to_zero_draw_avx2(lane, line);
#endif
    return step_lanes_to_zero_draw(lane, line);
}

} // namespace

uint64_t taken_lines::next_zero_draw()
{
    uint32_t lane[lanes];
    uint32_t ahead = state;
    for (int i = 0; i < lanes; ++i)
        lane[i] = ahead = step(ahead);
    int first = step_lanes(lane, line);
    state = lane[first];
    line += static_cast<uint64_t>(first) + 1;
    return line;
}

} // namespace tazbel

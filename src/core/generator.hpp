// SPDX-License-Identifier: MIT
// The classic DOS C library generator, in one place for everything that
// steps it: the program's draws, the counting pass's look ahead at the
// candidates a seed takes, and tazbel-chances's count over every seed.
//
// A 32-bit linear congruential state, of which each draw returns bits 16 to
// 30.  Stepping it n times at once is again a step of the same form (a
// leap), which is how the zero-draw search and tazbel-chances skip ahead.
//
// The kernel files compile this header with their own instruction sets, so
// what they call of it is constexpr or always inlined: no file's copy of a
// function stands in for another's.
#ifndef TAZBEL_GENERATOR_HPP
#define TAZBEL_GENERATOR_HPP

#include <stdint.h>

namespace tazbel {

// Some steps of the generator at once: state * multiplier + increment.
struct generator_leap {
    uint32_t multiplier = 1;
    uint32_t increment = 0;

    // This leap, then next.
    constexpr generator_leap then(generator_leap next) const
    {
        return {next.multiplier * multiplier, next.multiplier * increment + next.increment};
    }

    [[gnu::always_inline]] constexpr uint32_t from(uint32_t state) const
    {
        return state * multiplier + increment;
    }
};

class generator {
public:
    static constexpr uint32_t multiplier = 22695477; // 0x015A4E35
    static constexpr uint32_t increment = 1;
    // A draw is the state's bits 16 to 30.
    static constexpr int draw_shift = 16;
    static constexpr uint32_t draw_mask = 0x7FFF;

    [[gnu::always_inline]] static constexpr uint32_t step(uint32_t state)
    {
        return state * multiplier + increment;
    }

    // The draw a state gives.
    [[gnu::always_inline]] static constexpr uint16_t draw_of(uint32_t state)
    {
        return static_cast<uint16_t>((state >> draw_shift) & draw_mask);
    }

    // The leap of `steps` steps, by squaring: any count in a few dozen
    // multiplications.
    static constexpr generator_leap leap(uint64_t steps)
    {
        generator_leap result, power{multiplier, increment};
        for (; steps > 0; steps >>= 1) {
            if ((steps & 1) != 0)
                result = result.then(power);
            power = power.then(power);
        }
        return result;
    }

    void seed(uint16_t seed) { state = seed; }

    uint16_t draw()
    {
        state = step(state);
        return draw_of(state);
    }

private:
    uint32_t state = 1;
};

} // namespace tazbel

#endif

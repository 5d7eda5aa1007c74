// SPDX-License-Identifier: MIT
#include "printed_lines.hpp"

#include <algorithm>

#include "core/generator.hpp"
#include "core/line_selection.hpp"

namespace tazbel::chances {

namespace {

constexpr uint32_t class_count = 1u << 16;
// The draws repeat every 2^31 places: places are kept modulo that.
constexpr uint32_t place_mask = (1u << 31) - 1;
// The bits of the high half that make a draw.
constexpr uint32_t high_half_draw_bits = generator::draw_mask;
static_assert(generator::draw_shift == 16, "a draw is the high half of the state less its top bit");

// Lines up to here are judged on their draws; the later ones are taken by
// the draws 0 to 31 alone, looked up by place.  Walking a line and looking
// up a draw each go once over 65,536 seeds or places, and past the walk
// about 32767 / walked_lines draws are left; a lookup reaches memory at
// random and costs more than a step of the walk, so the two halves even
// out well above the square root of 32767.
constexpr uint64_t walked_lines = 1024;
constexpr uint64_t last_line_below_limit = selection_limit - 1;

// The seeds sorted by place, in buckets of this many places: the lines a
// draw takes below the limit lie within one bucket's width, so a window
// of them spans at most two buckets.
constexpr uint32_t bucket_width = 1u << 15;
constexpr uint32_t bucket_count = (place_mask + 1) / bucket_width;

// The last line below the selection limit that this draw takes.  From the
// limit on, only the draw 0 takes a line.
uint64_t last_line_taken_below_limit(uint16_t draw)
{
    // A draw that takes a line takes every line before it.
    uint64_t low = 1, high = last_line_below_limit;
    while (low < high) {
        uint64_t middle = low + (high - low + 1) / 2;
        if (is_taken(draw, middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// The inverse of an odd number modulo 2^16, by Newton's steps: v * v is 1
// modulo 8 for every odd v, and each step doubles the bits that are right.
uint16_t inverse_of(uint32_t odd)
{
    uint32_t inverse = odd;
    for (int step = 0; step < 3; ++step)
        inverse *= 2 - odd * inverse;
    return static_cast<uint16_t>(inverse);
}

struct cycle_tables {
    // For each class r, the high half of the state at place r, and the
    // inverse of the odd step its high halves take every 2^16 places.
    uint16_t high_half[class_count];
    uint16_t inverse_step[class_count];
    uint32_t seed_place[seed_count];
    uint32_t zero_draw_places[class_count]; // sorted
    uint32_t widest_zero_draw_gap;
    // The seeds by place: bucket b holds the seeds from bucket_start[b].
    uint32_t bucket_start[bucket_count + 1];
    uint32_t place_in_bucket[seed_count];
    uint16_t seed_in_bucket[seed_count];
};

cycle_tables tables;
bool tables_made = false;

// The place, modulo 2^31, of the state with this draw in class r.
uint32_t place_of_draw(uint32_t r, uint32_t draw)
{
    uint32_t steps = ((draw - tables.high_half[r]) * tables.inverse_step[r]) & high_half_draw_bits;
    return r + (steps << 16);
}

void make_tables()
{
    const generator_leap class_leap = generator::leap(class_count);
    // class_leap.multiplier is 1 and its increment 0 in the low 16 bits:
    // the low half's period is 2^16.
    const uint32_t step_per_low = class_leap.multiplier >> 16;
    const uint32_t step_base = class_leap.increment >> 16;
    uint32_t state = 0;
    for (uint32_t r = 0; r < class_count; ++r) {
        uint32_t high = state >> 16, low = state & 0xFFFF;
        tables.high_half[r] = static_cast<uint16_t>(high);
        tables.inverse_step[r] = inverse_of((step_per_low * low + step_base) & 0xFFFF);
        tables.zero_draw_places[r] = place_of_draw(r, 0);
        // The state of seed `low` is low itself, its high half 0.
        uint32_t steps = ((0 - high) * tables.inverse_step[r]) & 0xFFFF;
        tables.seed_place[low] = (r + (steps << 16)) & place_mask;
        state = generator::step(state);
    }
    std::sort(tables.zero_draw_places, tables.zero_draw_places + class_count);
    // The places run round: the last gap ends at the first place, 2^31 on.
    const uint32_t* zero = tables.zero_draw_places;
    uint32_t widest = zero[0] + (place_mask + 1) - zero[class_count - 1];
    for (uint32_t i = 1; i < class_count; ++i)
        widest = std::max(widest, zero[i] - zero[i - 1]);
    tables.widest_zero_draw_gap = widest;

    uint32_t* start = tables.bucket_start;
    for (uint32_t place : tables.seed_place)
        ++start[place / bucket_width + 1];
    for (uint32_t b = 0; b < bucket_count; ++b)
        start[b + 1] += start[b];
    static uint32_t filled[bucket_count];
    std::copy(start, start + bucket_count, filled);
    for (uint32_t seed = 0; seed < seed_count; ++seed) {
        uint32_t i = filled[tables.seed_place[seed] / bucket_width]++;
        tables.place_in_bucket[i] = tables.seed_place[seed];
        tables.seed_in_bucket[i] = static_cast<uint16_t>(seed);
    }
    tables_made = true;
}

// Lines 1 to last, last at most walked_lines, judged on their draws.
void walk(uint64_t last, uint16_t (&taken)[seed_count])
{
    const generator_leap one = generator::leap(1);
    generator_leap line;
    for (uint64_t k = 1; k <= last; ++k) {
        line = line.then(one);
        const uint32_t bound = taking_draws(k);
        // The state for line k of seed s is line.multiplier * s +
        // line.increment: one addition from the seed before.
        uint32_t state = line.increment;
        for (uint16_t& last_taken : taken) {
            last_taken = generator::draw_of(state) < bound ? static_cast<uint16_t>(k) : last_taken;
            state += line.multiplier;
        }
    }
}

// Lines walked_lines + 1 to last, below the limit, taken by the draws that
// take them: each state with such a draw is met at line k by the seed k
// places before it.
void look_up_small_draws(uint64_t last, uint16_t (&taken)[seed_count])
{
    for (uint32_t draw = 0;; ++draw) {
        uint64_t reach = std::min(last, last_line_taken_below_limit(static_cast<uint16_t>(draw)));
        if (reach <= walked_lines)
            return;
        const uint32_t lines = static_cast<uint32_t>(reach - walked_lines);
        for (uint32_t r = 0; r < class_count; ++r) {
            const uint32_t place = place_of_draw(r, draw);
            // The seeds from `reach` places before it, for `lines` places.
            const uint32_t from = (place - static_cast<uint32_t>(reach)) & place_mask;
            const uint32_t last_bucket = ((from + lines - 1) & place_mask) / bucket_width;
            for (uint32_t b = from / bucket_width;; b = (b + 1) % bucket_count) {
                for (uint32_t i = tables.bucket_start[b]; i < tables.bucket_start[b + 1]; ++i) {
                    uint32_t offset = (tables.place_in_bucket[i] - from) & place_mask;
                    if (offset < lines) {
                        auto line = static_cast<uint16_t>(reach - offset);
                        uint16_t& last_taken = taken[tables.seed_in_bucket[i]];
                        last_taken = std::max(last_taken, line);
                    }
                }
                if (b == last_bucket)
                    break;
            }
        }
    }
}

// The last line each seed takes, from 1 to last, below the limit.
void find_last_taken_below_limit(uint64_t last, uint16_t (&taken)[seed_count])
{
    walk(std::min(last, walked_lines), taken);
    look_up_small_draws(last, taken);
}

// The last zero draw of this seed at a line up to `lines`, or 0 for none.
uint64_t last_zero_draw(uint32_t seed, uint64_t lines)
{
    const uint32_t* places = tables.zero_draw_places;
    uint32_t end
        = (tables.seed_place[seed] + static_cast<uint32_t>(lines & place_mask)) & place_mask;
    // The state 0, at place 0, draws 0: one stands at or before any end.
    const uint32_t before = std::upper_bound(places, places + class_count, end)[-1];
    const uint32_t distance = end - before;
    return distance < lines ? lines - distance : 0;
}

void make_tables_once()
{
    if (!tables_made)
        make_tables();
}

} // namespace

uint32_t taking_draws(uint64_t line_number)
{
    // A line is taken by the draws below some bound: find the first draw
    // that refuses it.
    uint32_t low = 0, high = draw_count;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (is_taken(static_cast<uint16_t>(middle), line_number))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

uint64_t lines_within_which_every_seed_takes_one()
{
    make_tables_once();
    return tables.widest_zero_draw_gap;
}

void find_printed_lines(uint64_t lines, uint64_t (&printed)[seed_count])
{
    make_tables_once();
    if (lines <= last_line_below_limit) {
        static uint16_t taken[seed_count];
        find_last_taken_below_limit(lines, taken);
        std::copy(taken, taken + seed_count, printed);
        return;
    }
    // The lines below the limit are the same for every longer file.
    static uint16_t taken_below_limit[seed_count];
    static bool below_limit_known = false;
    if (!below_limit_known) {
        find_last_taken_below_limit(last_line_below_limit, taken_below_limit);
        below_limit_known = true;
    }
    for (uint32_t seed = 0; seed < seed_count; ++seed)
        printed[seed] = std::max(uint64_t{taken_below_limit[seed]}, last_zero_draw(seed, lines));
}

seed_counts count_seeds(uint64_t lines, uint64_t (&printed)[seed_count])
{
    std::sort(printed, printed + seed_count);
    seed_counts counts{};
    counts.least.seeds = seed_count + 1;
    uint64_t first_unprinted = 0; // none found yet
    uint64_t expected = 1; // the line after the last one printed
    for (uint32_t i = 0; i < seed_count;) {
        uint64_t line = printed[i];
        uint32_t seeds = 0;
        for (; i < seed_count && printed[i] == line; ++i)
            ++seeds;
        if (line <= lines / 2)
            counts.first_half += seeds;
        if (line == 1)
            counts.first_line = seeds;
        if (line == lines)
            counts.last_line = seeds;
        if (seeds > counts.most.seeds)
            counts.most = {line, seeds};
        if (seeds < counts.least.seeds)
            counts.least = {line, seeds};
        if (line != expected && first_unprinted == 0)
            first_unprinted = expected;
        counts.unprinted += line - expected;
        expected = line + 1;
    }
    if (expected <= lines && first_unprinted == 0)
        first_unprinted = expected;
    counts.unprinted += lines + 1 - expected;
    if (first_unprinted != 0)
        counts.least = {first_unprinted, 0};
    return counts;
}

uint32_t seeds_by_line::seeds_of(uint64_t line)
{
    while (next < seed_count && sorted[next] < line)
        ++next;
    uint32_t seeds = 0;
    for (; next < seed_count && sorted[next] == line; ++next)
        ++seeds;
    return seeds;
}

} // namespace tazbel::chances

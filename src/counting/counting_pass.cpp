// SPDX-License-Identifier: MIT
#include "counting_pass.hpp"

#include "block_counts.hpp"
#include "candidate_counter.hpp"
#include "core/block_reader.hpp"
#include "core/selection_pass.hpp"

namespace tazbel {

namespace {

static_assert(longest_candidate >= 2 * batch_window,
    "a batch of short lines must hold no candidate but its first that reaches the limit");

// A block counted from its full masks, scanned here: few blocks need them,
// and the masks' room on the stack, with its guard, stays off the way of
// the others.
[[gnu::noinline]] void count_from_scan(const candidate_counter& counter, block_scanner scan,
    const unsigned char* bytes, uint64_t& ended, size_t& left)
{
    block_masks masks;
    scan(bytes, 1, &masks);
    count_from_masks(counter, masks, ended, left);
}

// Counts a whole block without a mark when none of its candidates is taken;
// false when one may be.
bool count_without_copying(candidate_counter& counter, block_scanner scan,
    const unsigned char* bytes, const block_summary& summary)
{
    uint64_t ended;
    size_t left;
    if (!count_from_summary(counter, summary, ended, left))
        count_from_scan(counter, scan, bytes, ended, left);
    if (!counter.none_taken_among(ended))
        return false;
    counter.skip(ended, left);
    return true;
}

// One block of the file, with its summary where it has one; false when it
// ends the data.
bool count_block(candidate_counter& counter, block_scanner scan, const unsigned char* bytes,
    size_t size, const block_summary* summary)
{
    if (summary != nullptr && !summary->has_mark
        && count_without_copying(counter, scan, bytes, *summary))
        return true;
    return decode(counter, bytes, size);
}

// A run of plain blocks where the candidate taken next starts, block by block;
// few runs hold it, and it stays off the way of the others.
[[gnu::noinline]] void copy_from_plain_blocks(
    candidate_counter& counter, block_scanner scan, const unsigned char* bytes, size_t count)
{
    constexpr block_summary plain = {};
    for (size_t b = 0; b < count; ++b, bytes += block_size)
        if (!count_without_copying(counter, scan, bytes, plain))
            decode(counter, bytes, block_size);
}

// A run of plain blocks, inside a line read in pieces.  Each is one whole
// piece and 13 bytes over; the bytes over of a batch's plain blocks make at
// most a piece more, so no division waits on the candidate before.
inline void count_plain_blocks(
    candidate_counter& counter, block_scanner scan, const unsigned char* bytes, size_t count)
{
    constexpr size_t candidates_per_block = block_size / longest_candidate;
    constexpr size_t bytes_over = block_size % longest_candidate;
    static_assert(longest_candidate - 1 + summarised_together * bytes_over < 2 * longest_candidate,
        "the bytes over of a batch's plain blocks must make at most a piece more");
    if (count == 0)
        return;
    uint64_t ended = count * candidates_per_block;
    size_t left = split_into_candidates(counter.in_progress() + count * bytes_over, ended);
    if (counter.none_taken_among(ended))
        counter.skip(ended, left);
    else
        copy_from_plain_blocks(counter, scan, bytes, count);
}

size_t count_returns(const unsigned char* bytes, size_t size)
{
    size_t returns = 0;
    for (size_t i = 0; i < size; ++i)
        returns += size_t{bytes[i] == static_cast<unsigned char>(carriage_return)};
    return returns;
}

// A batch of short lines; false when one of its candidates may be taken.
// The CRs between its first and last LF shorten candidates that end at an
// LF all the same: only those before the first and after the last count,
// and they stand in its first and last window.  Those before the first
// count only where the candidate in progress could reach the limit without
// them.
bool count_batch_of_short_lines(candidate_counter& counter, const unsigned char* blocks,
    const batch_summary& batch, size_t count)
{
    size_t first_length = batch.first_line_feed;
    if (counter.in_progress() + first_length >= longest_candidate)
        first_length -= count_returns(blocks, first_length);
    size_t after_last = batch.last_line_feed + 1;
    size_t left = count * block_size - after_last
        - count_returns(blocks + after_last, count * block_size - after_last);
    uint64_t ended = batch.line_feed_count;
    split_into_candidates(counter.in_progress() + first_length, ended);
    if (!counter.none_taken_among(ended))
        return false;
    counter.skip(ended, left);
    return true;
}

// The summaries of one batch stay in the first-level cache.
block_summary summaries[summarised_together];

// Counts size bytes of the file from a block boundary: whole blocks, in
// batches, and a short block only where the file ends.  False when the
// data ends in them.
bool count_stretch(
    candidate_counter& counter, const kernel_set& kernels, const unsigned char* bytes, size_t size)
{
    size_t whole_blocks = size / block_size;
    for (size_t first = 0; first < whole_blocks; first += summarised_together) {
        size_t count = whole_blocks - first < summarised_together ? whole_blocks - first
                                                                  : summarised_together;
        const unsigned char* blocks = bytes + first * block_size;
        batch_summary batch;
        if (kernels.summarise_batch != nullptr && kernels.summarise_batch(blocks, count, batch)
            && count_batch_of_short_lines(counter, blocks, batch, count))
            continue;
        size_t summarised = kernels.summarise(blocks, count, summaries);
        size_t counted = 0; // blocks of this batch
        for (size_t s = 0; s < summarised; ++s) {
            const block_summary& summary = summaries[s];
            count_plain_blocks(
                counter, kernels.scan, blocks + counted * block_size, summary.block - counted);
            if (!count_block(counter, kernels.scan, blocks + summary.block * block_size, block_size,
                    &summary))
                return false;
            counted = summary.block + size_t{1};
        }
        count_plain_blocks(counter, kernels.scan, blocks + counted * block_size, count - counted);
    }
    size_t rest = size % block_size;
    return rest == 0 || count_block(counter, kernels.scan, bytes + size - rest, rest, nullptr);
}

// The file counted where the system shows it, with no copy.  The system
// may cut a stretch short after the pass has counted part of it (the file
// shrank under it, at any byte), so each take keeps what the pass knows
// first: the counter and the chosen candidate it may be copying.
class counting_in_place final : public in_place_work {
public:
    counting_in_place(candidate_counter& counter, const kernel_set& kernels, char* chosen)
        : counter(counter)
        , kernels(kernels)
        , chosen(chosen)
    {
    }

    bool take(const unsigned char* bytes, size_t size) override
    {
        kept = counter;
        __builtin_memcpy(kept_chosen, chosen, sizeof kept_chosen);
        data_ended = !count_stretch(counter, kernels, bytes, size);
        return !data_ended;
    }

    void undo() override
    {
        counter = kept;
        __builtin_memcpy(chosen, kept_chosen, sizeof kept_chosen);
        data_ended = false;
    }

    bool data_ended = false; // by a mark first in its block

private:
    candidate_counter& counter;
    const kernel_set& kernels;
    char* chosen;
    candidate_counter kept = counter;
    char kept_chosen[line_capacity] = {};
};

} // namespace

read_result counting_pass::choose(
    platform& system, uint16_t seed, unsigned char* buffer, size_t size, char* chosen) const
{
    const kernel_set& used = given != nullptr ? *given : best_kernel_set();
    candidate_counter counter(seed, used.find_zero_draw, chosen);
    counting_in_place in_place(counter, used, chosen);
    for (;;) {
        in_place_result read = system.read_in_place(in_place);
        if (read == in_place_result::unavailable)
            break;
        if (in_place.data_ended)
            return read_result::end;
        if (read == in_place_result::ended) {
            counter.end_of_file();
            return read_result::end;
        }
    }
    size -= size % block_size;
    for (;;) {
        fill_result fill = fill_blocks(system, buffer, size);
        if (!count_stretch(counter, used, buffer, fill.filled))
            return read_result::end;
        if (fill.failed)
            return read_result::error;
        if (fill.ended) {
            counter.end_of_file();
            return read_result::end;
        }
    }
}

} // namespace tazbel

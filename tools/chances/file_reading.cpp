// SPDX-License-Identifier: MIT
#include "file_reading.hpp"

#include <string.h>

#include "core/block_reader.hpp"
#include "core/selection_pass.hpp"
#include "core/text_stream.hpp"

namespace tazbel::chances {

namespace {

// The file is read 1 MiB at a time, as tazbel reads it.
constexpr size_t read_blocks = 2048;
alignas(4096) unsigned char buffer[read_blocks * block_size];

// Blocks scanned for their masks in one call.
constexpr size_t scanned_together = 16;

// A byte of text: what a user would miss, were it never read.
bool is_text(unsigned char byte)
{
    return byte != static_cast<unsigned char>(carriage_return)
        && byte != static_cast<unsigned char>(line_feed)
        && byte != static_cast<unsigned char>(end_of_file_mark) && byte != 0;
}

unsigned count_bits(uint64_t bits)
{
    return static_cast<unsigned>(__builtin_popcountll(bits));
}

// The set bits of a block's masks before position.
unsigned bits_before(const uint64_t (&masks)[chunks_per_block], size_t position)
{
    unsigned count = 0;
    size_t chunk = position / chunk_size;
    for (size_t c = 0; c < chunk; ++c)
        count += count_bits(masks[c]);
    if (position % chunk_size != 0)
        count += count_bits(masks[chunk] & ((uint64_t{1} << (position % chunk_size)) - 1));
    return count;
}

// The set bits of a block's masks after position.
unsigned bits_after(const uint64_t (&masks)[chunks_per_block], size_t position)
{
    size_t chunk = position / chunk_size;
    unsigned count = count_bits(masks[chunk] >> (position % chunk_size) >> 1);
    for (size_t c = chunk + 1; c < chunks_per_block; ++c)
        count += count_bits(masks[c]);
    return count;
}

// Whether some LF of the block may end an empty line: one after an LF, or
// after a CR that follows an LF or a CR (two CRs in a row are rare, and
// go the exact way).  line_start: the block begins where a line does.
bool may_end_an_empty_line(const block_masks& masks, bool line_start)
{
    uint64_t before_lf = line_start ? uint64_t{1} << 63 : 0;
    uint64_t before_cr = 0;
    for (size_t c = 0; c < chunks_per_block; ++c) {
        const uint64_t lf = masks.line_feeds[c];
        const uint64_t cr = masks.has_carriage_return ? masks.carriage_returns[c] : 0;
        const uint64_t after_lf = lf << 1 | before_lf >> 63;
        const uint64_t after_cr = cr << 1 | before_cr >> 63;
        const uint64_t two_after = (lf | cr) << 2 | (before_lf | before_cr) >> 62;
        if ((lf & (after_lf | (after_cr & two_after))) != 0)
            return true;
        before_lf = lf;
        before_cr = cr;
    }
    return false;
}

} // namespace

void line_gatherer::candidate(uint64_t line, uint64_t length, uint64_t first_nul, bool ends_line)
{
    ++count;
    if (open && account.line == line) {
        ++account.candidates;
        account.empty = false;
    } else {
        close();
        account = line_account{line, count, 1, 0, 0, length == 1 && ends_line, false};
        open = true;
    }
    if (first_nul != 0 && account.nul_at == 0)
        account.nul_at = account.bytes + first_nul;
    account.bytes += length - (ends_line ? 1 : 0);
    account.at_limit = account.at_limit || (length == longest_candidate && !ends_line);
    // Lines only go on: after an LF no later candidate starts on its line.
    if (ends_line)
        close();
}

void line_gatherer::plain_lines(uint64_t first_line, uint64_t lines)
{
    if (lines == 0)
        return;
    run(first_line, count + 1, lines);
    count += lines;
    last = first_line + lines - 1;
}

void line_gatherer::run(uint64_t first_line, uint64_t first_candidate, uint64_t lines)
{
    if (run_count > 0 && run_line + run_count != first_line)
        flush_run();
    if (run_count == 0) {
        run_line = first_line;
        run_candidate = first_candidate;
    }
    run_count += lines;
}

void line_gatherer::close()
{
    if (!open)
        return;
    open = false;
    last = account.line;
    if (account.candidates == 1 && account.nul_at == 0 && !account.empty) {
        run(account.line, account.first_candidate, 1);
        return;
    }
    flush_run();
    sink.line(account);
}

void line_gatherer::flush_run()
{
    if (run_count > 0)
        sink.plain_lines(run_line, run_candidate, run_count);
    run_count = 0;
}

void line_gatherer::unread(const unread_text& text)
{
    // A mark on a later line than the open one's ends it; on the same line
    // it is told before the line, which may go on after it.
    if (open && text.mark_line > account.line)
        close();
    flush_run();
    sink.unread(text);
}

void line_gatherer::finish()
{
    close();
    flush_run();
}

// The file where it lies, a stretch at a time, while the system shows it
// so.  A stretch cut short is not taken again: the reading stops there.
class in_place_reading final : public in_place_work {
public:
    in_place_reading(file_reading& reading, progress_line& progress)
        : reading(reading)
        , progress(progress)
    {
    }

    bool take(const unsigned char* bytes, size_t size) override
    {
        if (undone) {
            // The file shrank under the last stretch.
            reading.stop_reason = "File shrank while it was read";
            return false;
        }
        reading.stretch(bytes, size);
        taken += size;
        progress.advance(taken);
        return true;
    }

    void undo() override
    {
        undone = true;
        // The pages faulted where the file goes on: a read error.
        reading.stop_reason = "Input/output error";
    }

    bool undone = false;
    uint64_t taken = 0; // bytes
    file_reading& reading;
    progress_line& progress;
};

bool file_reading::read(platform& system, progress_line& progress)
{
    in_place_reading in_place(*this, progress);
    in_place_result shown;
    do
        shown = system.read_in_place(in_place);
    while (shown == in_place_result::taken);
    bool whole = !in_place.undone
        && (shown == in_place_result::ended || read_the_rest(system, progress, in_place.taken));
    if (!whole) {
        // What was read is told; the candidate in progress is lost, as
        // the line read loses it.
        notes_placed = note_count;
        tell_notes();
        lines.finish();
        return false;
    }
    if (!data_ended) {
        next_block_begins(false);
        // A candidate cut short by the end of the file is still one.
        if (stored > 0)
            end_candidate(false);
    }
    if (after_the_data.last_line != 0)
        lines.unread(after_the_data);
    lines.finish();
    return true;
}

// What the system does not show in place, read into the buffer; false on
// a read error before the end of the data.
bool file_reading::read_the_rest(platform& system, progress_line& progress, uint64_t bytes_read)
{
    for (;;) {
        fill_result fill = fill_blocks(system, buffer, sizeof buffer);
        bytes_read += fill.filled;
        progress.advance(bytes_read);
        stretch(buffer, fill.filled);
        // Past the end of the data the file is read only for the text the
        // mark hides, which tazbel never reads: an error there is no error
        // of tazbel's.
        if (fill.failed && !data_ended)
            return false;
        if (fill.failed || fill.ended)
            return true;
    }
}

void file_reading::stretch(const unsigned char* bytes, size_t size)
{
    blocks(bytes, size / block_size);
    // Only the file's last block can be short.
    size_t rest = size % block_size;
    if (rest > 0) {
        if (data_ended)
            past_the_data(bytes + size - rest, rest);
        else
            decode(bytes + size - rest, rest);
    }
}

void file_reading::blocks(const unsigned char* bytes, size_t count)
{
    block_masks masks[scanned_together];
    for (size_t first = 0; first < count; first += scanned_together) {
        const size_t scanned = count - first < scanned_together ? count - first : scanned_together;
        const unsigned char* group = bytes + first * block_size;
        const unsigned char* end = group + scanned * block_size;
        kernels.scan(group, scanned, masks);
        // Looked for while the group is in the first-level cache.
        const auto* nul = static_cast<const unsigned char*>(memchr(group, 0, scanned * block_size));
        for (size_t b = 0; b < scanned; ++b) {
            const unsigned char* block = group + b * block_size;
            if (data_ended) {
                past_the_data(block, block_size);
                continue;
            }
            if (nul != nullptr && nul < block + block_size) {
                decode(block, block_size);
                const unsigned char* after = block + block_size;
                nul = static_cast<const unsigned char*>(
                    memchr(after, 0, static_cast<size_t>(end - after)));
            } else if (!count_block(masks[b])) {
                decode(block, block_size);
            }
        }
    }
}

// A whole block without a NUL, from its masks; false, with nothing done,
// when it must be decoded.
bool file_reading::count_block(const block_masks& masks)
{
    if (masks.has_mark)
        return false;
    if (masks.line_feed_count == 0) {
        if (note_count > notes_placed)
            next_block_begins(true);
        text(block_size
            - (masks.has_carriage_return ? bits_before(masks.carriage_returns, block_size) : 0));
        return true;
    }
    const bool line_start = stored == 0 && lines.last_line() != line_now;
    if (may_end_an_empty_line(masks, line_start))
        return false;
    size_t first = 0, last = 0;
    for (size_t c = 0; c < chunks_per_block; ++c)
        if (masks.line_feeds[c] != 0) {
            first = chunk_size * c + static_cast<size_t>(__builtin_ctzll(masks.line_feeds[c]));
            break;
        }
    for (size_t c = chunks_per_block; c-- > 0;)
        if (masks.line_feeds[c] != 0) {
            last = chunk_size * c + chunk_size - 1
                - static_cast<size_t>(__builtin_clzll(masks.line_feeds[c]));
            break;
        }
    // The lines between the first LF and the last are whole and shorter
    // than a candidate can be: LFs at most longest_candidate apart, which an LF
    // in chunks 1 to 6 also makes sure of (counting_pass.hpp).
    bool middle = false;
    for (size_t c = 1; c + 1 < chunks_per_block; ++c)
        middle = middle || masks.line_feeds[c] != 0;
    if (last - first > longest_candidate && !middle)
        return false;

    if (note_count > notes_placed)
        next_block_begins(true);
    unsigned returns_before = 0, returns_after = 0;
    if (masks.has_carriage_return) {
        returns_before = bits_before(masks.carriage_returns, first);
        returns_after = bits_after(masks.carriage_returns, last);
    }
    text(first - returns_before);
    byte(static_cast<unsigned char>(line_feed));
    const uint64_t between = masks.line_feed_count - 1;
    lines.plain_lines(line_now, between);
    line_now += between;
    text(block_size - 1 - last - returns_after);
    return true;
}

void file_reading::decode(const unsigned char* block, size_t size)
{
    const auto* found = static_cast<const unsigned char*>(memchr(block, end_of_file_mark, size));
    const size_t mark = found != nullptr ? static_cast<size_t>(found - block) : size;
    size_t kept = 0;
    for (size_t i = 0; i < mark; ++i) {
        if (block[i] == static_cast<unsigned char>(carriage_return))
            continue;
        if (kept++ == 0 && note_count > notes_placed)
            next_block_begins(true);
        byte(block[i]);
    }
    if (found == nullptr)
        return;

    // What the mark hides: the rest of its block.
    const uint64_t mark_line = line_now;
    uint64_t at_line = mark_line, last_text_line = 0;
    for (size_t i = mark + 1; i < size; ++i) {
        if (is_text(block[i]))
            last_text_line = at_line;
        at_line += block[i] == static_cast<unsigned char>(line_feed);
    }
    if (kept == 0 && stored == 0) {
        // First in its block with nothing in progress: the data ends here.
        next_block_begins(false);
        data_ended = true;
        after_the_data = {mark_line, last_text_line, unread_text::then::data_ends, at_line};
        line_now = at_line;
        return;
    }
    // A mark first in its block ends the candidate in progress.
    if (kept == 0)
        end_candidate(false);
    line_now = at_line;
    if (last_text_line == 0)
        return;
    // The block ends inside a line when text, not an LF, ends it (CRs
    // aside): the rest of that line is in the next block.
    size_t end = size;
    while (end > mark + 1 && block[end - 1] == static_cast<unsigned char>(carriage_return))
        --end;
    const bool mid_line = end > mark + 1 && block[end - 1] != static_cast<unsigned char>(line_feed);
    notes[note_count++]
        = {{mark_line, last_text_line, unread_text::then::next_line, at_line}, mid_line};
}

void file_reading::past_the_data(const unsigned char* block, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (is_text(block[i]))
            after_the_data.last_line = line_now;
        line_now += block[i] == static_cast<unsigned char>(line_feed);
    }
}

// Text without LF or NUL.
void file_reading::text(uint64_t length)
{
    if (length == 0)
        return;
    if (stored == 0) {
        candidate_line = line_now;
        candidate_nul = 0;
    }
    stored += length;
    while (stored >= longest_candidate) {
        stored -= longest_candidate;
        const uint64_t rest = stored;
        stored = longest_candidate;
        end_candidate(false);
        stored = rest;
        candidate_line = line_now;
        candidate_nul = 0;
    }
}

void file_reading::byte(unsigned char value)
{
    if (stored == 0) {
        candidate_line = line_now;
        candidate_nul = 0;
    }
    ++stored;
    if (value == 0 && candidate_nul == 0)
        candidate_nul = stored;
    if (value == static_cast<unsigned char>(line_feed)) {
        ++line_now;
        end_candidate(true);
    } else if (stored == longest_candidate) {
        end_candidate(false);
    }
}

void file_reading::end_candidate(bool ends_line)
{
    lines.candidate(candidate_line, stored, candidate_nul, ends_line);
    stored = 0;
    tell_notes();
}

// The block after the notes' blocks begins its text, or the data ends
// (begins false): what the reading does next is known.
void file_reading::next_block_begins(bool begins)
{
    for (size_t i = notes_placed; i < note_count; ++i) {
        mark_note& note = notes[i];
        using then = unread_text::then;
        if (!begins)
            note.text.next = then::next_line;
        else if (stored > 0)
            note.text.next = then::candidate_goes_on;
        else
            note.text.next = note.mid_line ? then::rest_of_line_apart : then::next_line;
    }
    notes_placed = note_count;
    if (stored == 0)
        tell_notes();
}

void file_reading::tell_notes()
{
    for (size_t i = 0; i < notes_placed; ++i)
        lines.unread(notes[i].text);
    for (size_t i = notes_placed; i < note_count; ++i)
        notes[i - notes_placed] = notes[i];
    note_count -= notes_placed;
    notes_placed = 0;
}

} // namespace tazbel::chances

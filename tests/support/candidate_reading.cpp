// SPDX-License-Identifier: MIT
#include "candidate_reading.hpp"

#include <string.h>

namespace tazbel::testing {

namespace {

// A byte of text: what a user would miss, were it never read.
bool is_text(unsigned char byte)
{
    return byte != static_cast<unsigned char>(carriage_return)
        && byte != static_cast<unsigned char>(line_feed)
        && byte != static_cast<unsigned char>(end_of_file_mark) && byte != 0;
}

} // namespace

bool candidate_reading::block_watch::open_data(const char* name)
{
    return system.open_data(name);
}

// Gives out at most the rest of one block per call, however much is asked for and read ahead. Each
// block is looked at once, before its first byte goes out; a smaller buffer gets the rest of it in
// later calls.
long candidate_reading::block_watch::read_data(unsigned char* buffer, size_t size)
{
    if (handed == block_end) {
        // An end or a failure met while reading ahead is told only here, after the bytes that came
        // before it have been handed over.
        if (block_end == fill.filled) {
            if (fill.failed)
                return -1;
            if (fill.ended)
                return 0;
            fill = fill_blocks(system, ahead, sizeof ahead);
            block_end = handed = 0;
            if (fill.filled == 0)
                return fill.failed ? -1 : 0;
        }
        size_t start = block_end;
        block_end = fill.filled - start < block_size ? fill.filled : start + block_size;
        handed = start;
        look_at(ahead + start, block_end - start);
    }
    size_t count = block_end - handed < size ? block_end - handed : size;
    memcpy(buffer, ahead + handed, count);
    handed += count;
    return static_cast<long>(count);
}

void candidate_reading::block_watch::look_at(const unsigned char* block, size_t size)
{
    uint64_t at_line = line_at_block;
    if (past_the_data) {
        for (size_t i = 0; i < size; ++i) {
            if (is_text(block[i]))
                last_text_line = at_line;
            at_line += block[i] == static_cast<unsigned char>(line_feed);
        }
        line_at_block = at_line;
        return;
    }

    // The line read's own decoding tells how much of the block it will
    // deliver.
    size_t kept = 0;
    decode_block(block, size, [&kept](unsigned char) { ++kept; });
    decoded_text += kept;
    const void* found = memchr(block, end_of_file_mark, size);
    const bool marked = found != nullptr;
    // With no mark this is size, which no index reaches, so the loop below finds nothing hidden.
    size_t mark
        = marked ? static_cast<size_t>(static_cast<const unsigned char*>(found) - block) : size;

    mark_note seen{decoded_text, 0, 0, 0};
    for (size_t i = 0; i < size; ++i) {
        if (i == mark)
            seen.mark_line = at_line;
        if (i > mark && is_text(block[i]))
            seen.last_text_line = at_line;
        if (block[i] == static_cast<unsigned char>(line_feed)) {
            ++at_line;
            seen.hidden_line_feeds += i > mark;
        }
    }
    line_at_block = at_line;
    if (!marked)
        return;
    // A mark first in its block ends the line in progress, or the data:
    // which one, the line read will tell.
    if (kept == 0) {
        first_mark = seen;
        first_mark_met = true;
    } else {
        owner.note(seen);
    }
}

// Asking clears the flag, so each mark is told once. The note means something only when the answer
// is true.
bool candidate_reading::block_watch::met_first_mark(mark_note& seen)
{
    bool met = first_mark_met;
    first_mark_met = false;
    seen = first_mark;
    return met;
}

uint64_t candidate_reading::block_watch::read_to_end()
{
    // Set before reading, so that the blocks from here on go to the search for text alone. The
    // block of the mark itself was looked at earlier and is not part of the answer.
    past_the_data = true;
    unsigned char rest[block_size];
    while (read_data(rest, sizeof rest) > 0) { }
    return last_text_line;
}

candidate_reading::candidate_reading(platform& system)
    : watch(system, *this)
    , reader(watch, block, sizeof block)
{
}

bool candidate_reading::open(const char* name)
{
    return watch.open_data(name);
}

void candidate_reading::note(const mark_note& seen)
{
    // A ring in file order, oldest at first_note. Nothing here checks for a full ring: the bound
    // given at most_notes has to hold.
    notes[(first_note + note_count) % most_notes] = seen;
    ++note_count;
}

// Tells one thing a call. The line read's answer is kept in result while unread text before it is
// told, perhaps over several calls; after an end or an error it stays, and later calls do not read
// again.
candidate_reading::found candidate_reading::next()
{
    if (!answered) {
        result = reader.read_line(line, sizeof line);
        answered = true;
        // A mark first in its block cut this candidate short, and the text
        // goes on after its block; or it ended the data.
        mark_note first{};
        if (watch.met_first_mark(first)) {
            if (result == read_result::candidate) {
                // Its text_end is the end of this candidate, past text_read, so the note waits
                // until the candidate has been told.
                note(first);
            } else if (result == read_result::end) {
                uint64_t after = watch.read_to_end();
                // Text in later blocks stands further on than any in the mark's own block, which
                // counts only when they have none. With neither, last_line is 0 and nothing is
                // told.
                after_the_data = {first.mark_line, after != 0 ? after : first.last_text_line, true};
            }
        }
    }

    // The text hidden before the candidate, or all of it at the end.
    while (note_count > 0) {
        const mark_note& passed = notes[first_note];
        // With 10 bytes delivered, a note with text_end 10 lies before this candidate and one with
        // 12 does not. At the end or an error no candidate follows, and all the notes are told.
        if (result == read_result::candidate && passed.text_end > text_read)
            break;
        first_note = (first_note + 1) % most_notes;
        --note_count;
        // Counted even when the hidden part has no text to tell, or the lines of later candidates
        // would be too low.
        line_feeds_hidden += passed.hidden_line_feeds;
        if (passed.last_text_line != 0) {
            unread = {passed.mark_line, passed.last_text_line, false};
            return found::unread;
        }
    }

    if (result == read_result::error)
        return found::error;
    if (result == read_result::end) {
        // The text after a mark that ended the data, told once.
        if (after_the_data.last_line != 0) {
            unread = after_the_data;
            after_the_data = {};
            return found::unread;
        }
        return found::end;
    }

    answered = false;
    const size_t length = reader.length();
    const void* nul = memchr(line, '\0', length);
    // Taken before this candidate's own LF is counted: after two whole lines and one hidden LF it
    // is 4. A piece cut without an LF leaves the count alone, so the next piece has the same line
    // unless LFs were hidden between.
    current.line = 1 + line_feeds_read + line_feeds_hidden;
    current.length = length;
    current.first_nul = nul ? static_cast<size_t>(static_cast<const char*>(nul) - line) : length;
    current.ends_line = length > 0 && line[length - 1] == line_feed;
    text_read += length;
    line_feeds_read += current.ends_line;
    return found::candidate;
}

} // namespace tazbel::testing

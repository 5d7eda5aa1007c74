// SPDX-License-Identifier: MIT
// A data file read once, as tazbel reads it, at the speed of the counting
// pass: the candidates the line read would deliver (what tazbel judges and
// may print: a line of the file, or a piece of a longer one), gathered by
// the line of the file each starts on, and the text of the file that the
// reading passes over.
//
// Most blocks are counted from the counting pass's masks (see
// src/counting/counting_pass.hpp): a block without a mark or a NUL, whose
// LFs end lines that are neither empty nor long, holds nothing to report
// but its lines.  Any other block is decoded byte by byte, as the line read
// decodes it.  A candidate starts on the line after every LF before it:
// those the reading delivers, and those a mark hides in the blocks before
// the one it starts in.
//
// A file the system shows where it lies (platform::read_in_place) is read
// so, as tazbel reads it.  The reading cannot take back a stretch once it
// has told lines of it, so a file that shrinks under it, or whose pages
// fault, stops the reading as a read error does.
#ifndef TAZBEL_TOOLS_FILE_READING_HPP
#define TAZBEL_TOOLS_FILE_READING_HPP

#include <stddef.h>
#include <stdint.h>

#include "core/platform.hpp"
#include "counting/kernels.hpp"
#include "output.hpp"

namespace tazbel::chances {

// What the candidates that start on one line of the file come to.
struct line_account {
    uint64_t line; // from 1
    uint64_t first_candidate; // from 1
    uint64_t candidates;
    uint64_t bytes; // LFs not counted
    uint64_t nul_at; // the first NUL's byte in the line, from 1; 0 if none
    bool empty; // one candidate, an LF alone
    bool at_limit; // a candidate was cut at the most the line read holds
};

// Text that the reading passes over: bytes after an end-of-file mark other
// than CR, LF, NUL and the mark.
struct unread_text {
    uint64_t mark_line; // the line of the mark that hides it
    uint64_t last_line; // the last line it stands on
    // What the reading does next: the mark stood first in its block with
    // no candidate in progress and ended the data; or it hid the rest of
    // its block, and the next block's text goes on with the candidate the
    // mark cut, or starts the rest of the line it ends in as a candidate of
    // its own, or starts a line of its own.
    enum class then { data_ends, candidate_goes_on, rest_of_line_apart, next_line } next;
    uint64_t resumed_line; // the line the next block starts in
};

// Where the lines go, in the order of the file.
class line_sink {
public:
    // count lines in a row from first_line, each one candidate with
    // nothing to tell of it but whether some seed prints it.
    virtual void plain_lines(uint64_t first_line, uint64_t first_candidate, uint64_t count) = 0;
    virtual void line(const line_account& account) = 0;
    virtual void unread(const unread_text& text) = 0;

protected:
    ~line_sink() = default;
};

// Gathers candidates into lines, plain lines into runs.
class line_gatherer {
public:
    explicit line_gatherer(line_sink& sink)
        : sink(sink)
    {
    }

    // A candidate of length bytes (CRs gone, NULs kept), starting on line;
    // first_nul is where its first NUL stands, from 1, or 0.
    void candidate(uint64_t line, uint64_t length, uint64_t first_nul, bool ends_line);
    // lines candidates, each a plain line, from line first_line on; no
    // line is open.
    void plain_lines(uint64_t first_line, uint64_t lines);
    void unread(const unread_text& text);
    void finish();

    uint64_t candidates() const { return count; }
    // The line of the last candidate, 0 before the first.
    uint64_t last_line() const { return open ? account.line : last; }

private:
    void close();
    void run(uint64_t first_line, uint64_t first_candidate, uint64_t lines);
    void flush_run();

    line_sink& sink;
    uint64_t count = 0;
    uint64_t last = 0;
    bool open = false;
    line_account account{};
    // The plain lines not yet handed on.
    uint64_t run_line = 0;
    uint64_t run_candidate = 0;
    uint64_t run_count = 0;
};

class file_reading {
public:
    file_reading(line_gatherer& lines, const kernel_set& kernels)
        : lines(lines)
        , kernels(kernels)
    {
    }

    // Reads the open data file through to its end, telling progress of its
    // bytes; false on a read error, at which the reading stops.
    bool read(platform& system, progress_line& progress);
    // The line the reading has reached.
    uint64_t line_reached() const { return line_now; }
    // Why the reading stopped where the system gave no reason of its own
    // (error_text then does), or nullptr.
    const char* stopped_because() const { return stop_reason; }

private:
    // A mark's note, told once the candidate in progress at its block's end
    // has ended.
    struct mark_note {
        unread_text text;
        bool mid_line; // its block ends inside a line
    };

    friend class in_place_reading;

    bool read_the_rest(platform& system, progress_line& progress, uint64_t bytes_read);
    void stretch(const unsigned char* bytes, size_t size);
    void blocks(const unsigned char* bytes, size_t count);
    bool count_block(const block_masks& masks);
    void decode(const unsigned char* block, size_t size);
    void past_the_data(const unsigned char* block, size_t size);
    void text(uint64_t length);
    void byte(unsigned char value);
    void end_candidate(bool ends_line);
    void next_block_begins(bool begins);
    void tell_notes();

    line_gatherer& lines;
    const kernel_set& kernels;
    uint64_t line_now = 1; // the line a candidate starting now starts on
    uint64_t stored = 0; // the bytes of the candidate in progress
    uint64_t candidate_line = 0;
    uint64_t candidate_nul = 0;
    bool data_ended = false;
    const char* stop_reason = nullptr;
    unread_text after_the_data{};
    // The notes of marks whose block's text the candidate in progress
    // holds, or whose next block has not begun: each such block but the
    // last gave the candidate a byte, so there are at most longest_candidate + 1.
    static constexpr size_t most_notes = 512;
    mark_note notes[most_notes] = {};
    size_t note_count = 0;
    size_t notes_placed = 0; // those whose next block is known
};

} // namespace tazbel::chances

#endif

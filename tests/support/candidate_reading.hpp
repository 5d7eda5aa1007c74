// SPDX-License-Identifier: MIT
// The reference for tazbel-chances -f: a data file read as tazbel reads it,
// candidate by candidate, through the core's own line read, which the
// check's counting must agree with: each candidate with the line of the file it starts
// on, and the text of the file that the reading never delivers.
//
// The line read sees no lines of the file, only its decoded text.  So the
// reading here hands the line read one block at a time and looks at each
// block as it goes: the LFs before its mark, which the line read will
// deliver, and those after it, which it hides.  A candidate starts on the
// line after all the LFs before it: those of the candidates before it, and
// those hidden in every block whose decoded text ends at or before its
// first byte.
#ifndef TAZBEL_TESTS_CANDIDATE_READING_HPP
#define TAZBEL_TESTS_CANDIDATE_READING_HPP

#include <stddef.h>
#include <stdint.h>

#include "core/block_reader.hpp"
#include "core/platform.hpp"
#include "core/selection_pass.hpp"
#include "core/text_stream.hpp"

namespace tazbel::testing {

// One piece the line read delivers: what tazbel counts as a line.
struct read_candidate {
    uint64_t line; // the line of the file it starts on, from 1
    size_t length; // its bytes, CRs gone, NULs kept
    size_t first_nul; // where its first NUL stands, or length if none does
    bool ends_line; // it ends with an LF
};

// Text of the file that the line read passes over: bytes other than CR,
// LF, NUL and the mark.
struct read_unread_text {
    uint64_t mark_line; // the line of the mark that hides it
    uint64_t last_line; // the last line it stands on
    // The mark stood first in its block with no line in progress: it ended
    // the data, and nothing after it is read.  Else the text is the rest
    // of the mark's block.
    bool ends_data;
};

class candidate_reading {
public:
    // What next() found.
    enum class found { candidate, unread, end, error };

    // Reads one file, once.
    explicit candidate_reading(platform& system);

    // Opens the named file; false when it cannot be (see error_text).
    bool open(const char* name);

    // The next candidate, or the next stretch of unread text before it, or
    // the end of the data, or a read error (see error_text).
    found next();
    const read_candidate& last_candidate() const { return current; }
    const read_unread_text& last_unread() const { return unread; }
    const char* error_text() { return watch.error_text(); }

private:
    // What a block with a mark leaves unread.
    struct mark_note {
        uint64_t text_end; // the decoded text up to the end of its block
        uint64_t mark_line;
        uint64_t last_text_line; // 0 when the rest of the block has no text
        uint32_t hidden_line_feeds;
    };

    // The system the line read reads through: it hands over one block at
    // a time, and notes each block's mark as it does.
    class block_watch final : public platform {
    public:
        block_watch(platform& system, candidate_reading& owner)
            : system(system)
            , owner(owner)
        {
        }

        bool open_data(const char* name) override;
        long read_data(unsigned char* buffer, size_t size) override;
        bool write_output(const char* bytes, size_t count) override
        {
            return system.write_output(bytes, count);
        }
        bool write_error(const char* bytes, size_t count) override
        {
            return system.write_error(bytes, count);
        }
        const char* error_text() override { return system.error_text(); }
        uint32_t calendar_time() override { return system.calendar_time(); }
        uint16_t process_number() override { return system.process_number(); }

        // Whether a block whose mark stood first was handed over since the
        // last time this was asked, and its note.
        bool met_first_mark(mark_note& seen);
        // Reads the rest of the file, which the line read never will; the
        // last line with text on it, or 0.
        uint64_t read_to_end();

    private:
        void look_at(const unsigned char* block, size_t size);

        platform& system;
        candidate_reading& owner;
        // The file, read ahead a whole number of blocks at a time.
        unsigned char ahead[64 * block_size] = {};
        fill_result fill{0, false, false};
        size_t block_end = 0; // of the block being handed over
        size_t handed = 0; // where the handing over of it stands
        uint64_t decoded_text = 0; // in the blocks handed over
        uint64_t line_at_block = 1; // the line the next block starts on
        mark_note first_mark{};
        bool first_mark_met = false;
        // Reading past the end of the data, where nothing is delivered.
        bool past_the_data = false;
        uint64_t last_text_line = 0;
    };

    void note(const mark_note& seen);

    block_watch watch;
    unsigned char block[block_size] = {};
    text_reader reader;
    char line[line_capacity] = {};

    // Where the reading stands.
    uint64_t text_read = 0; // bytes of decoded text delivered
    uint64_t line_feeds_read = 0; // LFs delivered
    uint64_t line_feeds_hidden = 0; // LFs hidden before the next candidate
    // The text after a mark that ended the data, until it is told.
    read_unread_text after_the_data{};

    // The line read's last answer, until the unread text before it is told.
    read_result result = read_result::candidate;
    bool answered = false;

    // The blocks with a mark whose text the next candidate has not yet
    // passed: at most those of two candidates, each a byte and a mark.
    static constexpr size_t most_notes = 2 * line_capacity + 2;
    mark_note notes[most_notes] = {};
    size_t first_note = 0;
    size_t note_count = 0;

    read_candidate current{};
    read_unread_text unread{};
};

} // namespace tazbel::testing

#endif

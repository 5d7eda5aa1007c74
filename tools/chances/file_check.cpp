// SPDX-License-Identifier: MIT
#include "file_check.hpp"

#include <algorithm>

#include "chance_tables.hpp"
#include "core/selection_pass.hpp"
#include "file_candidates.hpp"
#include "printed_lines.hpp"
#include "seed_counts.hpp"

namespace tazbel::chances {

namespace {

// The line printed by each seed, sorted.
uint64_t printed_by_seed[seed_count];

// What the candidates that start on one line of the file come to.
struct line_account {
    uint64_t line = 0; // 0 before the first
    uint64_t pieces = 0;
    uint64_t bytes = 0; // its LF not counted
    uint64_t unprinted = 0; // pieces no seed prints
    uint64_t first_unprinted = 0; // its piece number, from 1
    uint64_t nul_at = 0; // the first NUL's byte in the line, from 1; 0 if none
    bool empty = false; // one candidate, an LF alone
    bool at_limit = false; // a candidate was cut at the most the line read holds
};

// The kinds of finding, counted for the last line.
enum finding { unprinted_lines, pieces, nuls, empty_lines, unread_text_passages, kinds };

class reporter {
public:
    reporter(output& out, const char* name)
        : out(out)
        , name(name)
    {
    }

    // A candidate, and whether some seed prints it.
    void add(const candidate& c, bool printed);
    void unread(const unread_text& text);
    void finish(uint64_t candidates);

private:
    void close_line();
    void start(uint64_t line);

    output& out;
    const char* name;
    line_account account;
    uint64_t found[kinds] = {};
};

void reporter::start(uint64_t line)
{
    out.text(name);
    out.text(":");
    out.number(line);
    out.text(": ");
}

void reporter::add(const candidate& c, bool printed)
{
    if (c.line != account.line) {
        close_line();
        account = line_account{};
        account.line = c.line;
    }
    ++account.pieces;
    account.empty = account.pieces == 1 && c.length == 1 && c.ends_line;
    if (!printed && account.unprinted++ == 0)
        account.first_unprinted = account.pieces;
    if (c.first_nul < c.length && account.nul_at == 0)
        account.nul_at = account.bytes + c.first_nul + 1;
    account.bytes += c.length - c.ends_line;
    account.at_limit = account.at_limit || (c.length == longest_candidate && !c.ends_line);
}

void reporter::close_line()
{
    const line_account& a = account;
    if (a.pieces == 0)
        return;
    if (a.unprinted > 0) {
        ++found[unprinted_lines];
        start(a.line);
        if (a.pieces == 1) {
            out.text("no seed prints this line\n");
        } else if (a.unprinted == 1) {
            out.text("no seed prints piece ");
            out.number(a.first_unprinted);
            out.text(" of its ");
            out.number(a.pieces);
            out.text("\n");
        } else {
            out.text("no seed prints ");
            out.number(a.unprinted);
            out.text(" of its ");
            out.number(a.pieces);
            out.text(" pieces\n");
        }
    }
    if (a.pieces > 1) {
        ++found[pieces];
        start(a.line);
        out.number(a.bytes);
        out.text(" bytes: read in ");
        out.number(a.pieces);
        out.text(" pieces, each a line of its own to tazbel");
        if (a.at_limit) {
            out.text(", which reads at most ");
            out.number(longest_candidate);
            out.text(" bytes at a time");
        }
        out.text("\n");
    }
    if (a.nul_at != 0) {
        ++found[nuls];
        start(a.line);
        out.text("a NUL byte, byte ");
        out.number(a.nul_at);
        out.text(" of the line, ends what tazbel prints of it\n");
    }
    if (a.empty) {
        ++found[empty_lines];
        start(a.line);
        out.text("empty: tazbel prints an empty line for it\n");
    }
}

void reporter::unread(const unread_text& text)
{
    // The lines before the mark's come first; a piece of the mark's own
    // line may still be read after it.
    if (text.mark_line > account.line) {
        close_line();
        account = line_account{};
    }
    ++found[unread_text_passages];
    start(text.mark_line);
    if (text.ends_data)
        out.text("an end-of-file mark (0x1A) first in its 512-byte block ends the data: ");
    else
        out.text("an end-of-file mark (0x1A) hides the rest of its 512-byte block: ");
    if (text.last_line == text.mark_line) {
        out.text("the text after it on this line is never read\n");
    } else {
        out.text("the text after it, to line ");
        out.number(text.last_line);
        out.text(", is never read\n");
    }
}

void reporter::finish(uint64_t candidates)
{
    close_line();
    out.text(name);
    out.text(": ");
    const char* singular[kinds] = {"line no seed prints", "line read in pieces",
        "line cut short by a NUL", "empty line", "stretch of text never read"};
    const char* plural[kinds] = {"lines no seed prints", "lines read in pieces",
        "lines cut short by a NUL", "empty lines", "stretches of text never read"};
    bool any = false;
    for (int kind = 0; kind < kinds; ++kind) {
        if (found[kind] == 0)
            continue;
        out.text(any ? ", " : "");
        out.number(found[kind]);
        out.text(" ");
        out.text(found[kind] == 1 ? singular[kind] : plural[kind]);
        any = true;
    }
    if (!any && candidates == 0)
        out.text("tazbel prints nothing from it");
    if (!any && candidates > 0)
        out.text("nothing is wrong: some seed prints every line, and tazbel reads each whole");
    out.text("\n");
}

// Reads the file through; the candidates, or -1 when it cannot be read.
// With a reporter, tells it each candidate and each stretch of unread text.
int64_t read_through(platform& system, const char* name, reporter* report)
{
    file_candidates file(system);
    if (!file.open(name)) {
        report_error(system, name, file.error_text());
        return -1;
    }
    seeds_by_line seeds(printed_by_seed);
    uint64_t candidates = 0;
    for (;;) {
        switch (file.next()) {
        case file_candidates::found::candidate:
            ++candidates;
            if (report)
                report->add(file.last_candidate(), seeds.seeds_of(candidates) > 0);
            break;
        case file_candidates::found::unread:
            if (report)
                report->unread(file.last_unread());
            break;
        case file_candidates::found::end:
            return static_cast<int64_t>(candidates);
        case file_candidates::found::error:
            report_error(system, name, file.error_text());
            return -1;
        }
    }
}

} // namespace

int check_data_file(platform& system, const char* name, output& out)
{
    int64_t counted = read_through(system, name, nullptr);
    if (counted < 0)
        return 1;
    const auto candidates = static_cast<uint64_t>(counted);

    out.text(name);
    out.text(": ");
    if (candidates == 0) {
        out.text("no lines\n");
        std::fill(printed_by_seed, printed_by_seed + seed_count, 0);
    } else {
        out.number(candidates);
        out.text(candidates == 1 ? " line" : " lines");
        out.text(" as tazbel reads them\n");
        find_printed_lines(candidates, printed_by_seed);
        std::sort(printed_by_seed, printed_by_seed + seed_count);
        count_table table(out, figures::real, candidates);
        table.header();
        table.row(candidates);
    }

    reporter report(out, name);
    int64_t again = read_through(system, name, &report);
    if (again < 0)
        return 1;
    if (static_cast<uint64_t>(again) != candidates) {
        report_error(system, name, "changed while it was read");
        return 1;
    }
    report.finish(candidates);
    return 0;
}

} // namespace tazbel::chances

// SPDX-License-Identifier: MIT
#include "file_check.hpp"

#include <string.h>

#include <algorithm>
#include <deque>

#include "core/selection_pass.hpp"
#include "file_reading.hpp"

namespace tazbel::chances {

namespace {

// What a run of lines of one kind is told as: a finding of each line with
// no figure of its own.
enum signature : unsigned { none = 0, unprinted = 1, empty = 2 };

// Turns accounts of lines and unread passages into findings, told in file order. They come in
// through plain_lines, line and unread, pass through wait into a queue, and leave through tell,
// which adds to the summary and, if by_line is set, has them written. Which candidates the seeds
// print is known only once the whole file is read, but those a window or more before the last one
// seen count as unprinted, so they need not wait for the end. After the last account, finish must
// be called or, on a read error, stop.
class findings final : public line_sink {
public:
    // With by_line false, findings are counted but not written. The last `window` candidates are
    // held back as ones a seed may still print; too small a window would report printed lines as
    // unprinted.
    findings(output& out, const char* name, bool by_line, uint64_t window)
        : out(out)
        , name(name)
        , by_line(by_line)
        , window(window)
    {
    }

    // Each of these lines is a single candidate, so account.candidates is also the number of
    // lines, and line and candidate numbers rise in step.
    void plain_lines(uint64_t first_line, uint64_t first_candidate, uint64_t count) override
    {
        waiting w{};
        w.what = waiting::plain;
        w.account.line = first_line;
        w.account.first_candidate = first_candidate;
        w.account.candidates = count;
        wait(w);
    }

    void line(const line_account& account) override
    {
        waiting w{};
        w.what = waiting::whole_line;
        w.account = account;
        wait(w);
    }

    void unread(const unread_text& text) override
    {
        waiting w{};
        w.what = waiting::passage;
        w.text = text;
        wait(w);
    }

    // Tells every line still waiting, from the printed candidates, sorted.
    void finish(const uint64_t* printed, const uint64_t* printed_end);
    // Tells what the reading found before a read error stopped it.
    void stop();

    check_summary summary;

private:
    struct waiting {
        // Says which member below holds the data: text for a passage, account for the other two.
        enum { plain, whole_line, passage } what;
        line_account account; // a run of plain lines: the first, and their count
        unread_text text;
    };

    void wait(const waiting& w);
    void tell(const waiting& w, const uint64_t*& printed, const uint64_t* printed_end);
    void tell_plain(uint64_t first_line, uint64_t lines, bool printed);
    void tell_line(
        const line_account& account, uint64_t printed_candidates, uint64_t first_unprinted);
    void tell_unread(const unread_text& text);
    void run_of(uint64_t first_line, uint64_t last_line, unsigned kinds_of_it);
    void flush_run();
    void start(uint64_t first_line, uint64_t last_line);

    output& out;
    const char* name;
    bool by_line;
    uint64_t window;
    std::deque<waiting> queue;
    // The number of the last candidate handed in, not the number of accounts.
    uint64_t candidates_seen = 0;
    bool told_any = false;
    // The run of lines of one signature being gathered.
    uint64_t run_first = 0, run_last = 0;
    unsigned run_kinds = none;
};

void findings::wait(const waiting& w)
{
    // A passage brings no candidate of its own, so it does not move the window.
    if (w.what != waiting::passage)
        candidates_seen = w.account.first_candidate + w.account.candidates - 1;
    queue.push_back(w);
    // The lines whose candidates all lie a window before the last one are
    // printed by no seed: they are told now.
    const uint64_t* none_printed = nullptr;
    // Stops at the first entry that must wait, even when a passage stands behind it, which keeps
    // the findings in file order. A passage that reaches the front is told at once.
    while (!queue.empty()) {
        waiting& front = queue.front();
        if (front.what != waiting::passage
            && front.account.first_candidate + front.account.candidates - 1 + window
                > candidates_seen) {
            // A run's plain lines are a candidate each: those a window
            // before the last are told, the rest wait, so that a run that
            // goes on into the window leaves out none of them.
            if (front.what == waiting::plain
                && front.account.first_candidate + window <= candidates_seen) {
                // With a window of 100, 250 candidates seen and a run of candidates 120 to 250,
                // told is 250 - 100 - 120 + 1 = 31: candidates 120 to 150 go now, and 151 to 250
                // stay as a shorter run. Something always stays, since the run's last candidate is
                // still inside the window.
                const uint64_t told = candidates_seen - window - front.account.first_candidate + 1;
                waiting first_lines = front;
                first_lines.account.candidates = told;
                // The same null pointer for both ends makes an empty list of printed candidates.
                tell(first_lines, none_printed, none_printed);
                front.account.line += told;
                front.account.first_candidate += told;
                front.account.candidates -= told;
            }
            break;
        }
        tell(front, none_printed, none_printed);
        queue.pop_front();
    }
}

void findings::finish(const uint64_t* printed, const uint64_t* printed_end)
{
    // tell moves printed on through its reference, so the sorted list is walked once for the whole
    // queue.
    for (const waiting& w : queue)
        tell(w, printed, printed_end);
    queue.clear();
    flush_run();
}

// Entries still in the queue are left untold, since what the seeds print depends on the line count
// of the whole file. summary.stopped_at must be set before the call, as it is written here.
void findings::stop()
{
    // Comes before the test because writing the open run may be what sets told_any.
    flush_run();
    if (told_any) {
        out.text(name);
        out.text(": incomplete: a read error stopped the check at line ");
        out.number(summary.stopped_at);
        out.text("\n");
    }
}

void findings::tell(const waiting& w, const uint64_t*& printed, const uint64_t* printed_end)
{
    if (w.what == waiting::passage) {
        tell_unread(w.text);
        return;
    }
    const uint64_t first = w.account.first_candidate;
    const uint64_t end = first + w.account.candidates;
    while (printed != printed_end && *printed < first)
        ++printed;
    if (w.what == waiting::whole_line) {
        // Its printed candidates, and the first that is not.
        uint64_t count = 0, unprinted_from = first;
        // Several seeds may print one candidate, so of equal neighbours only the last counts.
        // unprinted_from moves up while the printed candidates follow on without a gap: for
        // candidates 10 to 13 with 10, 10, 11 and 13 printed, count is 3 and unprinted_from stops
        // at 12, which is piece 12 - 10 + 1 = 3.
        for (; printed != printed_end && *printed < end; ++printed) {
            if (printed + 1 != printed_end && printed[1] == *printed)
                continue;
            ++count;
            unprinted_from += *printed == unprinted_from;
        }
        tell_line(w.account, count, unprinted_from - first + 1);
        return;
    }
    // A run of plain lines, split at the candidates some seed prints.
    uint64_t from = first;
    for (; printed != printed_end && *printed < end; ++printed) {
        const uint64_t c = *printed;
        if (c < from)
            continue;
        tell_plain(w.account.line + (from - first), c - from, false);
        tell_plain(w.account.line + (c - first), 1, true);
        from = c + 1;
    }
    tell_plain(w.account.line + (from - first), end - from, false);
}

void findings::tell_plain(uint64_t first_line, uint64_t lines, bool printed)
{
    // The split yields empty stretches, as before a printed first candidate; their last line would
    // come before their first.
    if (lines == 0)
        return;
    if (printed) {
        // Kind none closes the open run and starts none that would be written.
        run_of(first_line, first_line + lines - 1, none);
        return;
    }
    summary.found[unprinted_lines] += lines;
    run_of(first_line, first_line + lines - 1, unprinted);
}

void findings::tell_line(
    const line_account& a, uint64_t printed_candidates, uint64_t first_unprinted)
{
    const uint64_t unprinted_count = a.candidates - printed_candidates;
    // Each test adds 0 or 1, so a line counts once however many of its pieces go unprinted.
    summary.found[unprinted_lines] += unprinted_count > 0;
    summary.found[lines_in_pieces] += a.candidates > 1;
    summary.found[nul_lines] += a.nul_at != 0;
    summary.found[empty_lines] += a.empty;
    // Such a line's findings need no figures, so it can share a range with its neighbours. Any
    // other line gets messages of its own, and the open run is written before them.
    if (a.candidates == 1 && a.nul_at == 0) {
        run_of(a.line, a.line, (unprinted_count > 0 ? unprinted : none) | (a.empty ? empty : none));
        return;
    }
    flush_run();
    if (!by_line)
        return;
    if (unprinted_count > 0) {
        start(a.line, a.line);
        if (unprinted_count == a.candidates) {
            out.text("no seed prints this line\n");
        } else if (unprinted_count == 1) {
            // first_unprinted counts pieces from 1 and names the right piece only when exactly one
            // is unprinted, hence the separate wording for more.
            out.text("no seed prints piece ");
            out.number(first_unprinted);
            out.text(" of its ");
            out.number(a.candidates);
            out.text("\n");
        } else {
            out.text("no seed prints ");
            out.number(unprinted_count);
            out.text(" of its ");
            out.number(a.candidates);
            out.text(" pieces\n");
        }
    }
    if (a.candidates > 1) {
        start(a.line, a.line);
        out.number(a.bytes);
        out.text(" bytes: read in ");
        out.number(a.candidates);
        out.text(" pieces, each a line of its own to tazbel");
        if (a.at_limit) {
            out.text(", which reads at most ");
            out.number(longest_candidate);
            out.text(" bytes at a time");
        }
        out.text("\n");
    }
    if (a.nul_at != 0) {
        start(a.line, a.line);
        out.text("a NUL byte, byte ");
        out.number(a.nul_at);
        out.text(" of the line, ends what tazbel prints of it\n");
    }
}

void findings::tell_unread(const unread_text& text)
{
    // The lines before the mark are written first, to keep the output in file order.
    flush_run();
    ++summary.found[unread_passages];
    if (!by_line)
        return;
    start(text.mark_line, text.mark_line);
    using then = unread_text::then;
    if (text.next == then::data_ends)
        out.text("an end-of-file mark (0x1A) first in its 512-byte block ends the data: ");
    else
        out.text("an end-of-file mark (0x1A) hides the rest of its 512-byte block: ");
    if (text.last_line == text.mark_line) {
        out.text("the text after it on this line is never read");
    } else {
        out.text("the text after it, to line ");
        out.number(text.last_line);
        out.text(", is never read");
    }
    if (text.next == then::candidate_goes_on) {
        out.text("; the next block's text goes on with the line the mark cuts");
    } else if (text.next == then::rest_of_line_apart) {
        out.text("; the rest of line ");
        out.number(text.resumed_line);
        out.text(", in the next block, is read as a line of its own");
    }
    out.text("\n");
}

// Lines first_line to last_line, each with the findings of kinds_of_it
// alone: gathered into one range with the lines before of the same kinds.
void findings::run_of(uint64_t first_line, uint64_t last_line, unsigned kinds_of_it)
{
    if (kinds_of_it == run_kinds && run_kinds != none && first_line == run_last + 1) {
        run_last = last_line;
        return;
    }
    flush_run();
    run_first = first_line;
    run_last = last_line;
    run_kinds = kinds_of_it;
}

void findings::flush_run()
{
    const bool one = run_first == run_last;
    // Without by_line, dropping the kinds makes both tests below fail, so nothing is written.
    if (!by_line)
        run_kinds = none;
    if ((run_kinds & unprinted) != 0) {
        start(run_first, run_last);
        out.text(one ? "no seed prints this line\n" : "no seed prints these lines\n");
    }
    if ((run_kinds & empty) != 0) {
        start(run_first, run_last);
        out.text(one ? "empty: tazbel prints an empty line for it\n"
                     : "empty: tazbel prints an empty line for each\n");
    }
    // Marks the run as told, so that another flush does not write it again.
    run_kinds = none;
}

// Begins each finding with its place, such as name:12: or name:12-15:, and notes for stop that
// something was written.
void findings::start(uint64_t first_line, uint64_t last_line)
{
    told_any = true;
    out.text(name);
    out.text(":");
    out.number(first_line);
    if (last_line != first_line) {
        out.text("-");
        out.number(last_line);
    }
    out.text(": ");
}

} // namespace

// Looks at the counts of findings alone; the number of candidates and the line of a read error do
// not matter here.
bool check_summary::anything() const
{
    return std::any_of(found, found + kinds, [](uint64_t count) { return count != 0; });
}

// Returns 0 once the data is read to its end, whatever was found, and trouble if opening or
// reading fails. After a failed open, summary and printed are untouched; after a read error,
// summary holds what was told up to then.
int check_data_file(progress_line& progress, tool_system& tool, const char* name, bool by_line,
    output& out, uint64_t (&printed)[seed_count], check_summary& summary, uint64_t window)
{
    const bool standard_input = strcmp(name, "-") == 0;
    const uint64_t size = tool.size_of(name);
    if (!(standard_input ? tool.open_standard_input() : progress.open_data(name))) {
        report_error_about(progress, name, false, progress.error_text());
        return trouble;
    }
    findings found(out, name, by_line, window);
    line_gatherer lines(found);
    // The data runs from reading through lines, which gathers it into lines and candidates, to
    // found.
    file_reading reading(lines, best_kernel_set());
    progress.start(size, "MiB read", uint64_t{1} << 20);
    const bool whole = reading.read(progress, progress);
    progress.stop();
    if (!whole) {
        found.summary.stopped_at = reading.line_reached();
        found.stop();
        // A null reason means the reading itself gave none, so the system's error text is used.
        const char* reason = reading.stopped_because();
        report_error_about(
            progress, name, false, reason != nullptr ? reason : progress.error_text());
        summary = found.summary;
        return trouble;
    }
    const uint64_t candidates = lines.candidates();
    std::fill(printed, printed + seed_count, 0);
    // Stays at the start when there are no candidates, so that finish gets an empty list and not
    // the zeros just filled in.
    const uint64_t* end = printed;
    if (candidates > 0) {
        find_printed_lines(candidates, printed);
        // tell walks the list forward only, so it must be in rising order. The caller gets it back
        // sorted, no longer by seed.
        std::sort(printed, printed + seed_count);
        end = printed + seed_count;
    }
    found.finish(printed, end);
    summary = found.summary;
    // Set after the copy, which would overwrite it.
    summary.candidates = candidates;
    return 0;
}

void print_count(output& out, const char* name, uint64_t candidates)
{
    out.text(name);
    out.text(": ");
    if (candidates == 0) {
        out.text("no lines\n");
        return;
    }
    out.number(candidates);
    out.text(candidates == 1 ? " line as tazbel reads it\n" : " lines as tazbel reads them\n");
}

void print_summary(output& out, const char* name, const check_summary& summary)
{
    // Both lists are indexed by the kind of finding, so a new kind needs a wording in each, at its
    // own place.
    const char* one[kinds] = {"line no seed prints", "line read in pieces",
        "line cut short by a NUL", "empty line", "stretch of text never read"};
    const char* many[kinds] = {"lines no seed prints", "lines read in pieces",
        "lines cut short by a NUL", "empty lines", "stretches of text never read"};
    out.text(name);
    out.text(": ");
    bool any = false;
    for (int kind = 0; kind < kinds; ++kind) {
        if (summary.found[kind] == 0)
            continue;
        out.text(any ? ", " : "");
        out.number(summary.found[kind]);
        out.text(" ");
        out.text(summary.found[kind] == 1 ? one[kind] : many[kind]);
        any = true;
    }
    // With no findings, a file without candidates must not be called fine: no seed prints a line
    // of it.
    if (!any && summary.candidates == 0)
        out.text("tazbel prints nothing from it");
    if (!any && summary.candidates > 0)
        out.text("nothing is wrong: some seed prints every line, and tazbel reads each whole");
    out.text("\n");
}

} // namespace tazbel::chances

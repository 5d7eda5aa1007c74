// SPDX-License-Identifier: MIT
// tazbel-chances: how likely tazbel is to print each line of a file, and a
// check of a data file as tazbel reads it.  The options are parsed by
// getopt_long, as every GNU tool's are, from the table below, which also
// makes --help.
#include "tazbel_chances.hpp"

#include <getopt.h>
#include <string.h>

#include "chance_tables.hpp"
#include "file_check.hpp"
#include "ideal_chances.hpp"
#include "printed_lines.hpp"

#ifndef TAZBEL_VERSION
#error "TAZBEL_VERSION must name the program's version"
#endif

namespace tazbel::chances {

namespace {

// Turns the command line into one of three reports: the listing of every line, the check of a data
// file, or a table with a row for each line count. run_command has read_options fill a request,
// answers help and version, refuses options that do not go together, and hands the remaining words
// to one command. Each command checks its own operands before it writes its report, and its exit
// status passes through finish. Usage errors go through usage_error instead, which returns
// trouble.
const uint64_t counts_shown_by_default[] = {10, 100, 1000, 10000, 32767, 100000};

// -e lists a line of output for each line of the file: past this many it
// asks for --force rather than write gigabytes by mistake.
constexpr uint64_t most_lines_listed = 10000000;

constexpr const char default_file[] = "tazbel.dat";

// The options without a letter of their own.
enum : int { ideal_option = 256, force_option, version_option };

struct option_entry {
    const char* name;
    int letter; // or one of the codes above
    bool takes_argument;
    const char* help; // a "\n" goes on under the one before
};

// read_options, print_help and refused all work from these rows. A new row also needs a case in
// the switch of read_options, or the option is accepted by getopt_long and then refused by the
// default case. The limit in the help of --force is written by hand and has to follow
// most_lines_listed.
const option_entry option_table[] = {
    {"every-line", 'e', true, "every line of a file of LINES lines: its seeds and\nits share"},
    {"file", 'f', false,
        "check a data file, FILE or else tazbel.dat (-:\nstandard input), as tazbel reads it"},
    {"quiet", 'q', false, "with -f: the row and one count a kind of finding,\nnothing by line"},
    {"ideal", ideal_option, false, "the figures taking every draw to be equally likely"},
    {"force", force_option, false, "with -e: list more than 10000000 lines"},
    {"help", 'h', false, "this text"},
    {"version", version_option, false, "the version"},
};
constexpr size_t option_count = sizeof option_table / sizeof option_table[0];

const char usage[] = "usage: tazbel-chances [--ideal] [LINES ...]\n"
                     "       tazbel-chances [--ideal] [--force] -e LINES\n"
                     "       tazbel-chances -f [-q] [FILE]\n"
                     "       tazbel-chances -h | --help | --version\n";

// The default counts and the upper limit stand here as plain text, so a change to
// counts_shown_by_default or most_lines has to be made here too.
const char description[]
    = "How likely tazbel is to print each line of a file of LINES lines, counted\n"
      "over its 65536 seeds, each as likely as any other.  One seed fixes every\n"
      "draw of a run, so these are not the figures that take every draw to be\n"
      "equally likely (--ideal): in a file of 1000 lines, no seed prints lines 242\n"
      "and 652, and 239 seeds print line 545, 3.6 times its share.\n"
      "\n"
      "With line counts (by default 10 100 1000 10000 32767 100000), a row each:\n"
      "the share of the seeds that print a line of the first half (lines 1 to n/2,\n"
      "rounded down), the seeds that print the first and the last line, the lines\n"
      "no seed prints, and the lines the most and the fewest seeds print, with\n"
      "their seeds in brackets.  A fair share is 65536/n seeds.  Line counts run\n"
      "from 1 to 1000000000000.\n"
      "\n";

const char advice[]
    = "\n"
      "-f tells by line number the lines no seed prints, lines read in pieces, cut\n"
      "short by a NUL, empty, or never read, and ends with status 1 when it finds\n"
      "any, 0 when it finds none.  Keep a data file short; on a line no seed\n"
      "prints, put a saying that also stands on another line.\n";

// The longest option, "  -e, --every-line=LINES", takes 24 columns, which leaves two spaces before
// its help. A longer one would run into its text, since print_help pads but never breaks the line.
constexpr size_t help_column = 26;

// every_line points at the word given to -e, still unparsed, and null means that -e was not given.
// every_line_command parses it.
struct request {
    bool help = false;
    bool version = false;
    const char* every_line = nullptr;
    bool file = false;
    bool quiet = false;
    bool ideal = false;
    bool force = false;
};

int usage_error(platform& system, const char* argument, const char* what)
{
    report_error_about(system, argument, true, what);
    const char hint[] = "Try 'tazbel-chances --help' for more information.\n";
    system.write_error(hint, sizeof hint - 1);
    return trouble;
}

// A line count, "not a line count from 1 to 1000000000000" else.
bool parse_lines(const char* text, uint64_t& lines)
{
    // Refuses an empty word, a sign or a leading space before any digit is read.
    if (*text < '0' || *text > '9')
        return false;
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + static_cast<uint64_t>(*text - '0');
        // Tested after each digit, so value is at most most_lines before the next multiplication
        // by ten and cannot overflow, however many digits follow.
        if (value > most_lines)
            return false;
    }
    // Refuses trailing characters, as in "10k", and zero. lines is written only on success.
    if (*text != '\0' || value < 1)
        return false;
    lines = value;
    return true;
}

int not_a_line_count(platform& system, const char* argument)
{
    char what[64];
    text_builder(what, sizeof what).text("not a line count from 1 to ").number(most_lines);
    return usage_error(system, argument, what);
}

// What getopt_long refused: the word as the user wrote it, and why.
int refused(platform& system, int answer, char** words)
{
    const char* word = words[optind - 1];
    if (strncmp(word, "--", 2) != 0) {
        // The letter comes from optopt and not from the word, so that for -qx the message names -x
        // alone.
        char option[3] = {'-', static_cast<char>(optopt), '\0'};
        return usage_error(system, option, answer == ':' ? "needs an argument" : "no such option");
    }
    const char* equals = strchr(word, '=');
    // A word with '=' gives its argument: BSD's getopt_long (mingw-w64's
    // too) answers ':' also for an option that takes none.
    if (answer == ':' && equals == nullptr)
        return usage_error(system, word, "needs an argument");
    // The length of the name as typed, without the dashes and any argument: "--fi=x" gives 4 - 2 =
    // 2. getopt_long takes unique prefixes, so the table is searched by prefix too: "--f" finds
    // two rows and is reported as "ambiguous: --file, --force".
    const size_t length = equals ? static_cast<size_t>(equals - word) - 2 : strlen(word) - 2;
    char matches[128] = "ambiguous: ";
    size_t found = 0;
    const option_entry* match = nullptr;
    for (const option_entry& entry : option_table)
        if (strncmp(entry.name, word + 2, length) == 0) {
            // strncat adds its NUL beyond the count it is given, hence the 1 taken off the room
            // left in matches.
            if (found++ > 0)
                strncat(matches, ", ", sizeof matches - strlen(matches) - 1);
            strncat(matches, "--", sizeof matches - strlen(matches) - 1);
            strncat(matches, entry.name, sizeof matches - strlen(matches) - 1);
            match = &entry;
        }
    if (found > 1)
        return usage_error(system, word, matches);
    // match is set whenever found is 1. A name that takes no argument but came with '=', such as
    // --quiet=1, is known, so it gets this message and not "no such option".
    if (found == 1 && equals != nullptr && !match->takes_argument)
        return usage_error(system, word, "takes no argument");
    return usage_error(system, word, "no such option");
}

// The options into r; the status of a usage error, or 0.
int read_options(platform& system, int count, char** words, request& r)
{
    struct option longs[option_count + 1] = {};
    // Room for the leading colon, a letter and a colon for each option, and the NUL. The leading
    // colon makes getopt_long answer ':' for a missing argument, which refused tells apart from
    // '?'. The table as it stands gives ":e:fqh".
    char letters[2 * option_count + 2] = ":";
    size_t used = 1;
    for (size_t i = 0; i < option_count; ++i) {
        const option_entry& entry = option_table[i];
        longs[i] = {entry.name, entry.takes_argument ? required_argument : no_argument, nullptr,
            entry.letter};
        // Codes from 256 up do not fit a character; those options go into the long list alone.
        if (entry.letter < 256) {
            letters[used++] = static_cast<char>(entry.letter);
            if (entry.takes_argument)
                letters[used++] = ':';
        }
    }
    // getopt_long's list ends at an entry of zeros: said, though the
    // list starts as zeros, so that a list one entry short cannot build.
    longs[option_count] = {nullptr, 0, nullptr, 0};
    letters[used] = '\0';

    // Each run parses from the start, and getopt_long tells nothing itself.
    optind = 0;
    opterr = 0;
    for (int answer; (answer = getopt_long(count, words, letters, longs, nullptr)) != -1;) {
        switch (answer) {
        case 'e':
            // Only the pointer is kept, so the last -e wins: "-e 10 -e 20" lists 20 lines, and the
            // first count is not even checked.
            r.every_line = optarg;
            break;
        case 'f':
            r.file = true;
            break;
        case 'q':
            r.quiet = true;
            break;
        case 'h':
            r.help = true;
            break;
        case ideal_option:
            r.ideal = true;
            break;
        case force_option:
            r.force = true;
            break;
        case version_option:
            r.version = true;
            break;
        default:
            // Both '?' and ':' end here, at the first bad option; later words are not looked at.
            return refused(system, answer, words);
        }
    }
    return 0;
}

void print_help(output& out)
{
    out.text(usage);
    out.text("\n");
    out.text(description);
    for (const option_entry& entry : option_table) {
        char line[64] = "  ";
        size_t at = 2;
        if (entry.letter < 256) {
            line[at++] = '-';
            line[at++] = static_cast<char>(entry.letter);
            line[at++] = ',';
            line[at++] = ' ';
        } else {
            // Stands in for "-x, ", so that the long names line up whether or not there is a
            // letter.
            memcpy(line + at, "    ", 4);
            at += 4;
        }
        line[at] = '\0';
        out.text(line);
        out.text("--");
        out.text(entry.name);
        at += 2 + strlen(entry.name);
        if (entry.takes_argument) {
            out.text("=LINES");
            at += 6;
        }
        // at counts the columns written so far: "  -q, --quiet" takes 2 + 4 + 2 + 5 = 13, so 13
        // spaces follow.
        for (; at < help_column; ++at)
            out.text(" ");
        // Goes character by character because each newline inside the help must be followed by the
        // indent of the help column.
        for (const char* text = entry.help; *text != '\0'; ++text) {
            char one[2] = {*text, '\0'};
            out.text(one);
            if (*text == '\n')
                out.text("", help_column);
        }
        out.text("\n");
    }
    out.text(advice);
}

int every_line_command(
    progress_line& system, output& out, const request& r, int operands, char** words)
{
    uint64_t lines;
    if (!parse_lines(r.every_line, lines))
        return not_a_line_count(system, r.every_line);
    if (operands > 0)
        return usage_error(system, words[0], "one line count only, with -e");
    // Exactly most_lines_listed lines are still listed without --force.
    if (lines > most_lines_listed && !r.force) {
        char what[96];
        text_builder(what, sizeof what)
            .text("over ")
            .number(most_lines_listed)
            .text(" lines to list: add --force to list them all");
        return usage_error(system, r.every_line, what);
    }
    list_every_line(out, system, r.ideal ? figures::ideal : figures::real, lines);
    return finish(system, out, 0);
}

int file_command(progress_line& system, tool_system& tool, output& out, const request& r,
    int operands, char** words)
{
    if (r.ideal)
        return usage_error(system, "--ideal", "not with -f, which tells what tazbel does");
    if (operands > 1)
        return usage_error(system, words[1], "one file only, with -f");
    // getopt_long leaves a lone "-" among the operands, so standard input arrives here as a name
    // like any other.
    const char* name = operands == 1 ? words[0] : default_file;
    // At 65536 seeds of 8 bytes this is 512 KiB, kept off the stack by being static.
    static uint64_t printed[seed_count];
    check_summary summary;
    if (check_data_file(system, tool, name, !r.quiet, out, printed, summary) != 0) {
        // Whatever the reading told is written, marked as incomplete.
        finish(system, out, trouble);
        return trouble;
    }
    print_count(out, name, summary.candidates);
    // Lines count from 1, so without candidates there is no row to give; the count and the summary
    // are still written.
    if (summary.candidates > 0) {
        count_table table(out, figures::real, summary.candidates);
        table.header();
        // count_seeds sorts printed in place, so which seed printed which line is lost after this
        // call.
        table.row(summary.candidates, count_seeds(summary.candidates, printed));
    }
    print_summary(out, name, summary);
    return finish(system, out, summary.anything() ? 1 : 0);
}

int rows_command(progress_line& system, output& out, const request& r, int operands, char** words)
{
    uint64_t largest = 0, lines = 0;
    // Every operand is checked before the header is written, so a bad third count gives an error
    // and not half a table. The same pass finds the largest count, which count_table needs before
    // its first row.
    for (int i = 0; i < operands; ++i) {
        if (!parse_lines(words[i], lines))
            return not_a_line_count(system, words[i]);
        largest = lines > largest ? lines : largest;
    }
    const uint64_t* counts = counts_shown_by_default;
    size_t shown = sizeof counts_shown_by_default / sizeof counts_shown_by_default[0];
    if (operands == 0)
        for (size_t i = 0; i < shown; ++i)
            largest = counts[i] > largest ? counts[i] : largest;

    const figures kind = r.ideal ? figures::ideal : figures::real;
    count_table table(out, kind, largest);
    table.header();
    static uint64_t printed[seed_count];
    const size_t rows = operands == 0 ? shown : static_cast<size_t>(operands);
    // Stops at a failed write, as the figures of later rows would be worked out for nothing.
    for (size_t i = 0; i < rows && !out.failed(); ++i) {
        // The result can be ignored: the first loop has already accepted this same word.
        if (operands > 0)
            parse_lines(words[i], lines);
        else
            lines = counts[i];
        if (kind == figures::ideal)
            table.row(lines, ideal_figures_of(lines));
        else
            table.row(lines, real_figures_of(lines, printed));
    }
    table.legend();
    return finish(system, out, 0);
}

} // namespace

// The order of the checks decides which answer wins. A bad option is refused even beside -h, but
// -h comes before --version and before the checks of combinations, so "-h -q" prints the help.
int run_command(platform& base, tool_system& tool, line_ends ends, int count, char** words)
{
    // Everything is written through the progress line, which keeps out of
    // the way of the rest.
    progress_line system(base, tool);
    output out(system, ends);
    request r;
    // 0 means go on, so a usage error has to return a status other than 0 to stop the run here.
    if (int status = read_options(system, count, words, r))
        return status;
    if (r.help) {
        print_help(out);
        return finish(system, out, 0);
    }
    if (r.version) {
        out.text("tazbel-chances " TAZBEL_VERSION "\n");
        return finish(system, out, 0);
    }
    // These three checks need only the request. The clash of --ideal with -f is left to
    // file_command.
    if (r.every_line != nullptr && r.file)
        return usage_error(system, "-e", "not with -f");
    if (r.force && r.every_line == nullptr)
        return usage_error(system, "--force", "only with -e");
    if (r.quiet && !r.file)
        return usage_error(system, "-q", "only with -f");
    // getopt_long moves the operands behind the options, so those left from optind on are all of
    // them, even where an option came after one.
    const int operands = count - optind;
    char** rest = words + optind;
    if (r.every_line != nullptr)
        return every_line_command(system, out, r, operands, rest);
    if (r.file)
        return file_command(system, tool, out, r, operands, rest);
    // Reached without -e or -f; no operands at all means the default counts.
    return rows_command(system, out, r, operands, rest);
}

} // namespace tazbel::chances

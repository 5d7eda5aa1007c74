// SPDX-License-Identifier: MIT
// tazbel-chances: how likely tazbel is to print each line of a file.
//
//   tazbel-chances [lines ...]   a row per file size: counted over the
//                                65,536 seeds, the share of the first half,
//                                the seeds of the first and last lines,
//                                the lines no seed prints, the most and the
//                                least printed lines
//   tazbel-chances -e lines      every line of one file and its seeds
//   tazbel-chances -f [file]     a data file checked as tazbel reads it
//   --ideal                      the figures taking every draw to be
//                                equally likely, which tazbel's are not
//
// Options go anywhere, "--" ends them.  Usage errors end with status 2, a
// file that cannot be read or a failed write with status 1.
#include "tazbel_chances.hpp"

#include <stdio.h>
#include <string.h>

#include "chance_tables.hpp"
#include "file_check.hpp"
#include "ideal_chances.hpp"
#include "output.hpp"

#ifndef TAZBEL_VERSION
#error "TAZBEL_VERSION must name the program's version"
#endif

namespace tazbel::chances {

namespace {

const uint64_t counts_shown_by_default[] = {10, 100, 1000, 10000, 32767, 100000};

// -e lists a line of output for each line of the file: past this many it
// asks for --force rather than write gigabytes by mistake.
constexpr uint64_t most_lines_listed = 10000000;

constexpr const char default_file[] = "tazbel.dat";

const char help[] = "usage: tazbel-chances [--ideal] [lines ...]\n"
                    "       tazbel-chances [--ideal] [--force] -e lines\n"
                    "       tazbel-chances -f [file]\n"
                    "       tazbel-chances -h | --help | --version\n"
                    "\n"
                    "How likely tazbel is to print each line of a file of that many lines,\n"
                    "counted over its 65536 seeds, each as likely as any other.  One seed fixes\n"
                    "every draw of a run, so these differ from the figures that take every draw\n"
                    "to be equally likely (--ideal): in a file of 1000 lines, lines 242 and 652\n"
                    "are printed by no seed, and line 545 by 239 seeds, 3.6 times its share.\n"
                    "\n"
                    "With line counts (by default 10 100 1000 10000 32767 100000), one row each:\n"
                    "the share of the seeds that print a line of the first half (lines 1 to n/2,\n"
                    "rounded down), the seeds that print the first and the last line, the lines\n"
                    "no seed prints, and the lines the most and the fewest seeds print, with\n"
                    "their seeds in brackets.  A fair share is 65536/n seeds.  Line counts run\n"
                    "from 1 to 1000000000000.\n"
                    "\n"
                    "  -e         every line of a file of that many lines: its seeds and share\n"
                    "  -f         check a data file (tazbel.dat by default) as tazbel reads it:\n"
                    "             its row, and by line number the lines no seed prints, lines\n"
                    "             read in pieces, cut short by a NUL, empty, or never read\n"
                    "  --ideal    the figures taking every draw to be equally likely\n"
                    "  --force    -e of more than 10000000 lines\n"
                    "  -h, --help this text\n"
                    "  --version  the version\n"
                    "  --         the end of the options\n"
                    "\n"
                    "Keep a data file short and check it with -f; on a line no seed prints, put\n"
                    "a saying that also stands on another line.\n";

struct request {
    bool help = false;
    bool version = false;
    bool every_line = false;
    bool file = false;
    bool ideal = false;
    bool force = false;
};

// A usage error: the argument quoted, then what is wrong with it.
int usage_error(platform& system, const char* argument, const char* what)
{
    char quoted[256];
    size_t used = 0;
    quoted[used++] = '\'';
    for (; *argument != '\0' && used < sizeof quoted - 2; ++argument)
        quoted[used++] = *argument;
    quoted[used++] = '\'';
    quoted[used] = '\0';
    report_error(system, quoted, what);
    const char hint[] = "Try 'tazbel-chances -h' for more information.\n";
    system.write_error(hint, sizeof hint - 1);
    return 2;
}

int not_a_line_count(platform& system, const char* argument)
{
    char what[64];
    snprintf(what, sizeof what, "not a line count from 1 to %llu",
        static_cast<unsigned long long>(most_lines));
    return usage_error(system, argument, what);
}

int too_long_to_list(platform& system, const char* argument)
{
    char what[96];
    snprintf(what, sizeof what, "over %llu lines to list: add --force to list them all",
        static_cast<unsigned long long>(most_lines_listed));
    return usage_error(system, argument, what);
}

// An option is a word that starts with '-', but not '-' alone.
bool is_option(const char* word)
{
    return word[0] == '-' && word[1] != '\0';
}

// Walks the arguments that are not options, in order: all of those after
// "--".
class operands {
public:
    operands(int count, char** words)
        : count(count)
        , words(words)
    {
    }

    // The next one, or nullptr.
    const char* next()
    {
        while (++at < count && words[at] != nullptr) {
            if (!ended && strcmp(words[at], "--") == 0) {
                ended = true;
                continue;
            }
            if (ended || !is_option(words[at]))
                return words[at];
        }
        return nullptr;
    }

private:
    int count;
    char** words;
    int at = 0;
    bool ended = false;
};

bool parse_lines(const char* text, uint64_t& lines)
{
    if (*text < '0' || *text > '9')
        return false;
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + static_cast<uint64_t>(*text - '0');
        if (value > most_lines)
            return false;
    }
    if (*text != '\0' || value < 1)
        return false;
    lines = value;
    return true;
}

// The options into request, wherever they stand; the status of a usage
// error, or 0.
int read_options(platform& system, int count, char** words, request& r)
{
    struct {
        const char* name;
        bool request::*flag;
    } const options[] = {
        {"-h", &request::help},
        {"--help", &request::help},
        {"--version", &request::version},
        {"-e", &request::every_line},
        {"-f", &request::file},
        {"--ideal", &request::ideal},
        {"--force", &request::force},
    };
    for (int i = 1; i < count && words[i] != nullptr && strcmp(words[i], "--") != 0; ++i) {
        if (!is_option(words[i]))
            continue;
        bool known = false;
        for (const auto& option : options)
            if (strcmp(words[i], option.name) == 0) {
                r.*option.flag = true;
                known = true;
            }
        if (!known)
            return usage_error(system, words[i], "no such option");
    }
    return 0;
}

int finished(platform& system, output& out, int status)
{
    if (!out.flush()) {
        report_error(system, "write error", system.error_text());
        return 1;
    }
    return status;
}

int every_line_command(platform& system, output& out, const request& r, operands& words)
{
    const char* word = words.next();
    if (word == nullptr)
        return usage_error(system, "-e", "needs a line count");
    uint64_t lines;
    if (!parse_lines(word, lines))
        return not_a_line_count(system, word);
    if (const char* extra = words.next())
        return usage_error(system, extra, "one line count only, with -e");
    if (lines > most_lines_listed && !r.force)
        return too_long_to_list(system, word);
    list_every_line(out, r.ideal ? figures::ideal : figures::real, lines);
    return finished(system, out, 0);
}

int file_command(platform& system, output& out, const request& r, operands& words)
{
    if (r.ideal)
        return usage_error(system, "--ideal", "not with -f, which tells what tazbel does");
    const char* name = words.next();
    if (name == nullptr)
        name = default_file;
    if (const char* extra = words.next())
        return usage_error(system, extra, "one file only, with -f");
    return finished(system, out, check_data_file(system, name, out));
}

int rows_command(platform& system, output& out, const request& r, int count, char** words)
{
    uint64_t largest = 0, lines = 0;
    operands given(count, words);
    for (const char* word; (word = given.next()) != nullptr;) {
        if (!parse_lines(word, lines))
            return not_a_line_count(system, word);
        largest = lines > largest ? lines : largest;
    }
    const bool none_given = largest == 0;
    if (none_given)
        for (uint64_t shown : counts_shown_by_default)
            largest = shown > largest ? shown : largest;

    count_table table(out, r.ideal ? figures::ideal : figures::real, largest);
    table.header();
    if (none_given) {
        for (uint64_t shown : counts_shown_by_default)
            table.row(shown);
    } else {
        operands again(count, words);
        for (const char* word; (word = again.next()) != nullptr && !out.failed();) {
            parse_lines(word, lines);
            table.row(lines);
        }
    }
    table.legend();
    return finished(system, out, 0);
}

} // namespace

int run_command(platform& system, int count, char** words)
{
    output out(system);
    request r;
    if (int status = read_options(system, count, words, r))
        return status;
    if (r.help) {
        out.text(help);
        return finished(system, out, 0);
    }
    if (r.version) {
        out.text("tazbel-chances " TAZBEL_VERSION "\n");
        return finished(system, out, 0);
    }
    if (r.every_line && r.file)
        return usage_error(system, "-e", "not with -f");
    operands given(count, words);
    if (r.every_line)
        return every_line_command(system, out, r, given);
    if (r.file)
        return file_command(system, out, r, given);
    return rows_command(system, out, r, count, words);
}

} // namespace tazbel::chances

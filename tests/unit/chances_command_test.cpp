// SPDX-License-Identifier: MIT
// tazbel-chances as a command: for each way it is called, every byte it
// writes to standard output and to the error stream, and its status:
// --help and --version, a usage error of each kind, and each mode's table
// with its header, rows and legend.
#include "tazbel_chances.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_platform.hpp"
#include "quiet_tool.hpp"

using namespace tazbel;
using namespace tazbel::chances;
using tazbel::testing::memory_platform;
using tazbel::testing::quiet_tool;

namespace {

// What a run leaves on the stack is no zero: the command's own arrays must
// end themselves (getopt_long reads its long options up to an entry of
// zeros), not count on the bytes past them.
__attribute__((noinline)) void leave_the_stack_dirty()
{
    volatile unsigned char bytes[1 << 16];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = 0xa5;
}

struct invocation {
    std::vector<std::string> arguments;
    std::string output;
    std::string errors;
    int status;
    std::string data = {}; // the file of -f
};

const std::string help
    = "usage: tazbel-chances [--ideal] [LINES ...]\n"
      "       tazbel-chances [--ideal] [--force] -e LINES\n"
      "       tazbel-chances -f [-q] [FILE]\n"
      "       tazbel-chances -h | --help | --version\n"
      "\n"
      "How likely tazbel is to print each line of a file of LINES lines, counted\n"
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
      "\n"
      "  -e, --every-line=LINES  every line of a file of LINES lines: its seeds and\n"
      "                          its share\n"
      "  -f, --file              check a data file, FILE or else tazbel.dat (-:\n"
      "                          standard input), as tazbel reads it\n"
      "  -q, --quiet             with -f: the row and one count a kind of finding,\n"
      "                          nothing by line\n"
      "      --ideal             the figures taking every draw to be equally likely\n"
      "      --force             with -e: list more than 10000000 lines\n"
      "  -h, --help              this text\n"
      "      --version           the version\n"
      "\n"
      "-f tells by line number the lines no seed prints, lines read in pieces, cut\n"
      "short by a NUL, empty, or never read, and ends with status 1 when it finds\n"
      "any, 0 when it finds none.  Keep a data file short; on a line no seed\n"
      "prints, put a saying that also stands on another line.\n";

// A usage error: the argument quoted, what is wrong, and where to look.
std::string refusal(const std::string& quoted_and_why)
{
    return "tazbel-chances: " + quoted_and_why + "\n"
        + "Try 'tazbel-chances --help' for more information.\n";
}

const std::string not_a_count = ": not a line count from 1 to 1000000000000";

const std::string real_header
    = "lines  first half  first line  last line  unprinted  most printed  least printed\n";
const std::string real_legend
    = "Counted over the 65536 seeds, each as likely as any other.  first half: the\n"
      "share of the seeds that print one of lines 1 to n/2, n/2 rounded down.  first\n"
      "line, last line: how many seeds print that line; each line's fair share would\n"
      "be 65536/n seeds.  unprinted: how many lines no seed prints.  most printed,\n"
      "least printed: the line that the most (the fewest) seeds print, and in\n"
      "brackets how many.\n";
const std::string ideal_legend
    = "Ideal figures: they take every draw to be equally likely, but tazbel's are\n"
      "not, since one seed fixes them all (without --ideal: the real figures).\n"
      "first half: the chance that one of lines 1 to n/2 is printed, n/2 rounded\n"
      "down, so that for an odd n the middle line is in the second half.  first\n"
      "line, last line: the chance that that line is printed.\n";

// The columns are as wide as the largest count asks.
const std::string default_table
    = " lines  first half  first line  last line  unprinted    most printed   least printed\n"
      "    10      0.4999        6437       6535          0        3 (6749)        1 (6437)\n"
      "   100      0.4978         637        653          0        57 (766)        19 (617)\n"
      "  1000      0.4922          68         67          2       545 (239)         242 (0)\n"
      " 10000      0.4636          10          7        151       8152 (66)          73 (0)\n"
      " 32767      0.3680           2          2       5388      26546 (37)           4 (0)\n"
      "100000      0.2162           0          2      56093      87355 (25)           1 (0)\n"
    + real_legend;

// The figures, checked by hand: 1000 lines leave lines 242 and 652
// unprinted and line 545 printed by 239 seeds, as the documents say; the
// seeds of each row's lines, as -e lists them, add up to 65536, and those
// of lines 1 to n/2 over 65536 make its first half (0.4999 for 10); ideally
// line 7 is taken by ceil(32767/7) = 4682 of the 32768 draws, 1.429e-01,
// and one of lines 1 to 3 is printed when none of lines 4 to 7 is taken:
// 3/4 * 4/5 * (1 - 5462/32768) * (1 - 4682/32768), 0.4286.
const invocation invocations[] = {
    {{"--help"}, help, "", 0},
    // Help is all there is to read, whatever else is asked.
    {{"-q", "--he", "x", "-e", "0"}, help, "", 0},
    {{"--version"}, "tazbel-chances " TAZBEL_VERSION "\n", "", 0},

    {{"-x"}, "", refusal("'-x': no such option"), 2},
    {{"--ideas"}, "", refusal("'--ideas': no such option"), 2},
    // An empty name is a prefix of every name.
    {{"--=x"}, "",
        refusal("'--=x': ambiguous: --every-line, --file, --quiet, --ideal, --force, --help, "
                "--version"),
        2},
    {{"--ideal=yes"}, "", refusal("'--ideal=yes': takes no argument"), 2},
    {{"-e"}, "", refusal("'-e': needs an argument"), 2},
    {{"--every-line"}, "", refusal("'--every-line': needs an argument"), 2},
    // The bytes either side of the digits, after one.
    {{"1/"}, "", refusal("'1/'" + not_a_count), 2},
    {{"-e1:"}, "", refusal("'1:'" + not_a_count), 2},
    {{"--force", "10"}, "", refusal("'--force': only with -e"), 2},
    {{"-e", "2", "3"}, "", refusal("'3': one line count only, with -e"), 2},
    {{"-f", "a", "b"}, "", refusal("'b': one file only, with -f"), 2},

    {{}, default_table, "", 0},
    // The digits 0 and 9 lead and end a count as any other.
    {{"010", "9", "19"},
        real_header
            + "   10      0.4999        6437       6535          0      3 (6749)       1 (6437)\n"
              "    9      0.4440        7170       7277          0      3 (7501)       2 (7143)\n"
              "   19      0.4734        3369       3443          0      3 (3544)       1 (3369)\n"
            + real_legend,
        "", 0},
    {{"--ideal", "7"},
        "lines       first half       first line        last line\n"
        "    7           0.4286        1.429e-01        1.429e-01\n"
            + ideal_legend,
        "", 0},
    {{"-e", "3"},
        "line  seeds      share\n"
        "   1  21857  0.3335114\n"
        "   2  21832  0.3331299\n"
        "   3  21847  0.3333588\n",
        "", 0},
    {{"--ideal", "--every-line=3"},
        "line            draws          printed\n"
        "   1            32768        3.333e-01\n"
        "   2            16384        3.333e-01\n"
        "   3            10923        3.333e-01\n",
        "", 0},
    {{"-f", "one"},
        "one: 1 line as tazbel reads it\n" + real_header
            + "    1      0.0000       65536      65536          0     1 (65536)      1 (65536)\n"
              "one: nothing is wrong: some seed prints every line, and tazbel reads each whole\n",
        "", 0, "a\n"},
};

TEST(run_command, writes_what_each_invocation_asks_and_nothing_else)
{
    for (const invocation& c : invocations) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), "tazbel-chances");
        std::string shown;
        std::vector<char*> words;
        for (std::string& word : arguments) {
            shown += " " + word;
            words.push_back(word.data());
        }
        words.push_back(nullptr);
        memory_platform system(c.data);
        quiet_tool tool(system);
        leave_the_stack_dirty();
        const int status = run_command(
            system, tool, line_ends::as_written, static_cast<int>(words.size() - 1), words.data());
        EXPECT_EQ(system.output, c.output) << shown;
        EXPECT_EQ(system.errors, c.errors) << shown;
        EXPECT_EQ(status, c.status) << shown;
    }
}

} // namespace

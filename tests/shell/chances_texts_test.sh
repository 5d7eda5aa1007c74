#!/bin/sh
# SPDX-License-Identifier: MIT
# tazbel-chances's output, byte for byte: the tables and their legends, the
# listings of every line, and what -f tells of two small data files, with
# the status of each run.  The figures of 1, 2, 3 and 5 lines follow from
# the rule by hand (the ideal ones) or from the generator seed by seed (the
# real ones); the findings' line numbers are those of the files below.
# Usage: chances_texts_test.sh tazbel-chances
tool=$1
# A cross build runs the tool under $TAZBEL_EMULATOR (words split on purpose).
# shellcheck disable=SC2086
chances() { ${TAZBEL_EMULATOR:-} "$tool" "$@"; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tazbel-chances-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
status=0

# expect STATUS ARGUMENTS...: the run prints standard input, exactly, and
# nothing on the error stream, and ends with STATUS.
expect() {
    want=$1
    shift
    cat >"$scratch/expected"
    (cd "$scratch" && chances "$@") >"$scratch/out" 2>"$scratch/errors"
    code=$?
    [ $code -eq "$want" ] || { echo "$*: status $code, not $want"; status=1; }
    [ -s "$scratch/errors" ] && { echo "$*: on the error stream: $(cat "$scratch/errors")"; status=1; }
    cmp -s "$scratch/expected" "$scratch/out" || {
        echo "$*: printed"
        diff "$scratch/expected" "$scratch/out"
        status=1
    }
}

# The rows of 1, 2 and 3 lines: no first half in a file of one line; the
# seeds of each line add up to 65536, and 0.5004 is 32791/65536.
expect 0 1 2 3 <<'EOF'
lines  first half  first line  last line  unprinted  most printed  least printed
    1      0.0000       65536      65536          0     1 (65536)      1 (65536)
    2      0.5004       32791      32745          0     1 (32791)      2 (32745)
    3      0.3335       21857      21847          0     1 (21857)      2 (21832)
Counted over the 65536 seeds, each as likely as any other.  first half: the
share of the seeds that print one of lines 1 to n/2, n/2 rounded down.  first
line, last line: how many seeds print that line; each line's fair share would
be 65536/n seeds.  unprinted: how many lines no seed prints.  most printed,
least printed: the line that the most (the fewest) seeds print, and in
brackets how many.
EOF
# Line 2 is taken by 16384 of the 32768 draws, line 3 by 10923: the first
# of 3 lines is printed with (1 - 1/2)(1 - 10923/32768) = 0.33333, the last
# with 0.33334.  From 65534 lines on every later line is taken by the draw
# 0 alone, so the first half of n lines is (32767/32768)^ceil(n/2): of
# 649024 lines 0.000050001, the last shown in four decimals, of 649025
# 0.000049999, in the exponent's form; the last line's is 1/32768.
expect 0 --ideal 1 2 3 649024 649025 1000000 <<'EOF'
  lines       first half       first line        last line
      1           0.0000        1.000e+00        1.000e+00
      2           0.5000        5.000e-01        5.000e-01
      3           0.3333        3.333e-01        3.333e-01
 649024           0.0001        1.164e-13        3.052e-05
 649025        5.000e-05        1.164e-13        3.052e-05
1000000        2.361e-07        2.595e-18        3.052e-05
Ideal figures: they take every draw to be equally likely, but tazbel's are
not, since one seed fixes them all (without --ideal: the real figures).
first half: the chance that one of lines 1 to n/2 is printed, n/2 rounded
down, so that for an odd n the middle line is in the second half.  first
line, last line: the chance that that line is printed.
EOF
# Every line to the last, the seeds' share in seven decimals (21857/65536).
expect 0 -e 3 <<'EOF'
line  seeds      share
   1  21857  0.3335114
   2  21832  0.3331299
   3  21847  0.3333588
EOF
# The draws are ceil(32767/k) but all 32768 for the first line; each of 5
# lines comes out at 1/5 to three decimals.
expect 0 --ideal -e 5 <<'EOF'
line            draws          printed
   1            32768        2.000e-01
   2            16384        2.000e-01
   3            10923        2.000e-01
   4             8192        2.000e-01
   5             6554        2.000e-01
EOF

# marks.dat, four blocks of 512 bytes.  The first: a CR LF line, two empty
# lines, a NUL as byte 3 of line 4, an empty line 6, and a mark inside line
# 7 that hides to the block's end in line 10; "tail" goes on with line 7's
# candidate.  The second: the rest of line 10, line 11, then a mark that
# starts line 12 and hides to "x-" of line 14, whose "rest" is a candidate
# of its own.  The third: lines 15 and 16, ending at the block's end; the
# fourth starts with a mark, which ends the data.  Candidates: lines 1-7,
# 11, 14, 15, 16.
{
    printf 'one\r\n\n\nab\0cd\nfive\n\nse\032ven\neight\n'
    printf '%0475d\n' 9
    printf 'ten-tail\neleven\n\032twelve\n'
    printf '%0489d\n' 13
    printf 'x-rest\n'
    printf '%0300d\n' 15
    printf '%0205d\n' 16
    printf '\032after\nmore\n'
} >"$scratch/marks.dat"
expect 1 -f marks.dat <<'EOF'
marks.dat:2-3: empty: tazbel prints an empty line for each
marks.dat:4: a NUL byte, byte 3 of the line, ends what tazbel prints of it
marks.dat:6: empty: tazbel prints an empty line for it
marks.dat:7: an end-of-file mark (0x1A) hides the rest of its 512-byte block: the text after it, to line 10, is never read; the next block's text goes on with the line the mark cuts
marks.dat:12: an end-of-file mark (0x1A) hides the rest of its 512-byte block: the text after it, to line 14, is never read; the rest of line 14, in the next block, is read as a line of its own
marks.dat:17: an end-of-file mark (0x1A) first in its 512-byte block ends the data: the text after it, to line 18, is never read
marks.dat: 11 lines as tazbel reads them
lines  first half  first line  last line  unprinted  most printed  least printed
   11      0.4545        5872       5957          0      3 (6149)       2 (5836)
marks.dat: 1 line cut short by a NUL, 3 empty lines, 3 stretches of text never read
EOF

# pieces.dat, 1000 candidates, of which no seed prints 242 and 652: lines
# 1-241, then line 242 of 600 bytes and a CR in 2 pieces (candidates 242
# and 243), lines 243-651 (244-652), line 652 of 1000 bytes in 3 pieces,
# lines 653-994, and line 995 of 1200 bytes without an LF in 3 pieces.
{
    seq 241
    printf '%0600d\r\n' 242
    seq 243 651
    printf '%01000d\n' 652
    seq 653 994
    printf '%01200d' 995
} >"$scratch/pieces.dat"
expect 1 -f pieces.dat <<'EOF'
pieces.dat:242: no seed prints piece 1 of its 2
pieces.dat:242: 600 bytes: read in 2 pieces, each a line of its own to tazbel, which reads at most 499 bytes at a time
pieces.dat:651: no seed prints this line
pieces.dat:652: 1000 bytes: read in 3 pieces, each a line of its own to tazbel, which reads at most 499 bytes at a time
pieces.dat:995: 1200 bytes: read in 3 pieces, each a line of its own to tazbel, which reads at most 499 bytes at a time
pieces.dat: 1000 lines as tazbel reads them
lines  first half  first line  last line  unprinted  most printed  least printed
 1000      0.4922          68         67          2     545 (239)        242 (0)
pieces.dat: 2 lines no seed prints, 3 lines read in pieces
EOF
expect 1 -q -f pieces.dat <<'EOF'
pieces.dat: 1000 lines as tazbel reads them
lines  first half  first line  last line  unprinted  most printed  least printed
 1000      0.4922          68         67          2     545 (239)        242 (0)
pieces.dat: 2 lines no seed prints, 3 lines read in pieces
EOF
: >"$scratch/empty.dat"
expect 0 -f empty.dat <<'EOF'
empty.dat: no lines
empty.dat: tazbel prints nothing from it
EOF
exit $status

#!/bin/sh
# SPDX-License-Identifier: MIT
# tazbel-chances as a command: its options as getopt_long parses them, its
# errors and their statuses, writes that fail, stall or are interrupted, a
# data file checked through the system's own files, pipes and FIFOs, the
# progress line on a terminal, and columns that stay put.
# Usage: chances_tool_test.sh tazbel-chances libinject_faults.so sample libfixed_seed.so
tool=$1
faults=$2
sample=$3
clock=$4
# A cross build runs the tool under $TAZBEL_EMULATOR (words split on purpose),
# which is told to preload the library into the program, not into itself.
# shellcheck disable=SC2086
chances() { ${TAZBEL_EMULATOR:-} "$tool" "$@"; }
with_fault() { # faults arguments..., the faults as inject_faults.c reads them
    fault=$1
    shift
    # timeout ends a run that spins; it is not given the library itself.
    if [ -n "${TAZBEL_EMULATOR:-}" ]; then
        # shellcheck disable=SC2086
        TAZBEL_TEST_FAULTS=$fault timeout 60 $TAZBEL_EMULATOR -E LD_PRELOAD="$faults" "$tool" "$@"
    else
        TAZBEL_TEST_FAULTS=$fault timeout 60 env LD_PRELOAD="$faults" "$tool" "$@"
    fi
}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tazbel-chances-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
    echo "$*"
    status=1
}

for help in -h --help --he "10 --help"; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    chances $help >"$scratch/help" 2>&1 || fail "$help: status $?"
    grep -q '^usage: tazbel-chances' "$scratch/help" || fail "$help printed: $(cat "$scratch/help")"
done
awk 'length($0) > 80 { exit 1 }' "$scratch/help" || fail "--help runs past 80 columns"

# Usage errors: status 2, nothing on standard output, the argument quoted,
# then a pointer to --help.
while IFS='|' read -r arguments message; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    chances $arguments >"$scratch/out" 2>"$scratch/errors"
    code=$?
    [ $code -eq 2 ] || fail "$arguments: status $code, not 2"
    [ -s "$scratch/out" ] && fail "$arguments: printed $(cat "$scratch/out")"
    head -n 1 "$scratch/errors" | grep -qxF "tazbel-chances: $message" ||
        fail "$arguments: $(cat "$scratch/errors")"
    sed -n 2p "$scratch/errors" | grep -qxF "Try 'tazbel-chances --help' for more information." ||
        fail "$arguments: no pointer to --help: $(cat "$scratch/errors")"
done <<'EOF'
0|'0': not a line count from 1 to 1000000000000
x|'x': not a line count from 1 to 1000000000000
12x|'12x': not a line count from 1 to 1000000000000
1000000000001|'1000000000001': not a line count from 1 to 1000000000000
18446744073709551616|'18446744073709551616': not a line count from 1 to 1000000000000
-|'-': not a line count from 1 to 1000000000000
5 -- -3|'-3': not a line count from 1 to 1000000000000
-x|'-x': no such option
-qx|'-x': no such option
--bogus|'--bogus': no such option
--f|'--f': ambiguous: --file, --force
--ideal=yes|'--ideal=yes': takes no argument
-e|'-e': needs an argument
--every-line|'--every-line': needs an argument
-e 0|'0': not a line count from 1 to 1000000000000
-e 2 3|'3': one line count only, with -e
-e 10000001|'10000001': over 10000000 lines to list: add --force to list them all
-f a b|'b': one file only, with -f
10 -f a|'a': one file only, with -f
-e 5 -f|'-e': not with -f
-f --ideal|'--ideal': not with -f, which tells what tazbel does
--force 10|'--force': only with -e
-q 10|'-q': only with -f
EOF
chances '' >/dev/null 2>"$scratch/errors"
grep -qxF "tazbel-chances: '': not a line count from 1 to 1000000000000" "$scratch/errors" ||
    fail "'': $(cat "$scratch/errors")"
# Bytes that do not print are shown as the shell would write them.
esc=$(printf '\033')
chances "${esc}[31mRED" >/dev/null 2>"$scratch/errors"
head -n 1 "$scratch/errors" | grep -qxF "tazbel-chances: ''\$'\\033''[31mRED': not a line count from 1 to 1000000000000" ||
    fail "an ESC in an argument: $(od -c "$scratch/errors" | head -n 3)"
grep -q "$esc" "$scratch/errors" && fail "an ESC reached the error stream"

# The forms getopt_long takes: each pair gives the same output.
while IFS='|' read -r one other; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    chances $one >"$scratch/one" 2>&1 || fail "$one: status $?"
    # shellcheck disable=SC2086
    chances $other >"$scratch/other" 2>&1 || fail "$other: status $?"
    cmp -s "$scratch/one" "$scratch/other" || fail "$one and $other differ"
done <<'EOF'
-e20|-e 20
--every-line=20|-e 20
--ev 20|-e 20
--ide -e 20|--ideal -e 20
-e 20 --ideal|--ideal -e 20
7 --ideal 12|--ideal 7 12
--force -e 3|-e 3
EOF
chances -- 7 12 >"$scratch/real" || fail "-- 7 12: status $?"
chances --ideal 7 12 >"$scratch/ideal" || fail "--ideal 7 12: status $?"
cmp -s "$scratch/real" "$scratch/ideal" && fail "--ideal made no difference"
[ "$(chances -e 10000000 2>&1 | head -n 3 | wc -l)" -eq 3 ] || fail "-e does not list 10000000 lines"
[ "$(chances -e 10000001 --force | head -n 3 | wc -l)" -eq 3 ] ||
    fail "--force does not list past 10000000 lines"

# Standard output that cannot be written, takes nothing, or is
# interrupted: status 2 and the reason, or the whole output, never a hang.
printf '1\n2\n3\n4\n5\n6\n7\n' >"$scratch/seven"
for arguments in "" --help "-e 5" "--ideal 7" "-f $scratch/seven"; do
    # shellcheck disable=SC2086
    chances $arguments >/dev/full 2>"$scratch/errors"
    code=$?
    [ $code -eq 2 ] || fail "$arguments >/dev/full: status $code, not 2"
    grep -qx 'tazbel-chances: write error: No space left on device' "$scratch/errors" ||
        fail "$arguments >/dev/full: $(cat "$scratch/errors")"
    # shellcheck disable=SC2086
    chances $arguments >&- 2>"$scratch/errors"
    code=$?
    [ $code -eq 2 ] || fail "$arguments >&-: status $code, not 2"
    grep -q '^tazbel-chances: write error: ' "$scratch/errors" || fail "$arguments >&-: $(cat "$scratch/errors")"
    # shellcheck disable=SC2086
    with_fault "write 1 zero" $arguments >"$scratch/out" 2>"$scratch/errors"
    code=$?
    [ $code -eq 2 ] || fail "$arguments, writes of nothing: status $code, not 2"
    grep -qx 'tazbel-chances: write error: No space left on device' "$scratch/errors" ||
        fail "$arguments, writes of nothing: $(cat "$scratch/errors")"
    # shellcheck disable=SC2086
    chances $arguments >"$scratch/whole"
    # shellcheck disable=SC2086
    with_fault "write 1 EINTR every 2" $arguments >"$scratch/out" 2>"$scratch/errors" ||
        fail "$arguments, interrupted writes: status $?: $(cat "$scratch/errors")"
    cmp -s "$scratch/out" "$scratch/whole" || fail "$arguments, interrupted writes: not the whole output"
done

# A data file through the system's files, and its status: 0 with nothing
# to fix, 1 with findings, 2 when it cannot be read.
seq 1000 >"$scratch/thousand"
chances -f "$scratch/thousand" >"$scratch/out" 2>"$scratch/errors"
code=$?
[ $code -eq 1 ] || fail "-f on 1000 lines: status $code, not 1"
for finding in "$scratch/thousand:242: no seed prints this line" \
    "$scratch/thousand:652: no seed prints this line" "$scratch/thousand: 2 lines no seed prints"; do
    grep -qxF "$finding" "$scratch/out" || fail "-f on 1000 lines: no \"$finding\": $(cat "$scratch/out")"
done
chances -f "$sample" >"$scratch/out" || fail "-f on the sample: status $?"
grep -qxF "$sample: nothing is wrong: some seed prints every line, and tazbel reads each whole" \
    "$scratch/out" || fail "-f on the sample: $(cat "$scratch/out")"
{
    echo first
    printf '%600s\n' long
    echo last
} >"$scratch/long"
(cd "$scratch" && cp long tazbel.dat && chances -f) >"$scratch/out"
code=$?
[ $code -eq 1 ] || fail "-f on a 600-byte line: status $code, not 1"
grep -q '^tazbel.dat:2: 600 bytes: read in 2 pieces' "$scratch/out" ||
    fail "-f on a 600-byte line: $(cat "$scratch/out")"
for file in "$scratch/missing" "$scratch"; do
    chances -f "$file" >"$scratch/out" 2>"$scratch/errors"
    code=$?
    [ $code -eq 2 ] || fail "-f $file: status $code, not 2"
    [ -s "$scratch/out" ] && fail "-f $file printed $(cat "$scratch/out")"
done
grep -qx "tazbel-chances: $scratch: Is a directory" "$scratch/errors" || fail "-f on a folder: $(cat "$scratch/errors")"
# A name too long for a line keeps its reason, shortened in its middle.
long=$scratch/$(printf '%01100d' 0)
chances -f "$long" >/dev/null 2>"$scratch/errors"
grep -q "^tazbel-chances: $scratch/0*\.\.\.0*: File name too long\$" "$scratch/errors" ||
    fail "a name of 1100 bytes: $(cut -c 1-200 "$scratch/errors")"

# Standard input, a pipe and a FIFO: read once, never waited on twice, and
# never taken to have changed.
printf 'a\nb\n' | chances -f - >"$scratch/out" 2>"$scratch/errors" || fail "-f -: status $?: $(cat "$scratch/errors")"
grep -qxF -- "-: 2 lines as tazbel reads them" "$scratch/out" || fail "-f -: $(cat "$scratch/out")"
printf 'a\nb\n' | chances -f /dev/stdin >"$scratch/out" 2>"$scratch/errors" ||
    fail "-f /dev/stdin: status $?: $(cat "$scratch/errors")"
[ -s "$scratch/errors" ] && fail "-f /dev/stdin: $(cat "$scratch/errors")"
chances -f - <"$scratch/thousand" >"$scratch/out"
[ $? -eq 1 ] || fail "-f - from a file: not status 1"
if mkfifo "$scratch/fifo" 2>/dev/null; then
    # The writer gives up too, should the tool never open the FIFO.
    # shellcheck disable=SC2016 # $1 is the inner shell's
    timeout 30 sh -c 'seq 1000 >"$1"' sh "$scratch/fifo" &
    # shellcheck disable=SC2086
    timeout 30 ${TAZBEL_EMULATOR:-} "$tool" -f "$scratch/fifo" >"$scratch/out" 2>"$scratch/errors"
    code=$?
    wait
    [ $code -eq 1 ] || fail "-f on a FIFO: status $code, not 1: $(cat "$scratch/errors")"
    grep -qxF "$scratch/fifo:652: no seed prints this line" "$scratch/out" ||
        fail "-f on a FIFO: $(cat "$scratch/out")"
fi

# The progress line: on a terminal alone, cleared at the end.  The clock
# runs fifty times as fast (libfixed_seed.so), so that the tenth of a
# second the work takes here is long work by the tool's clock.
if command -v python3 >/dev/null && [ -z "${TAZBEL_EMULATOR:-}" ]; then
    python3 - "$tool" "$clock" >"$scratch/progress" 2>&1 <<'EOF' || fail "the progress line: $(cat "$scratch/progress")"
import os, pty, subprocess, sys
leader, follower = pty.openpty()
paced = dict(os.environ, LD_PRELOAD=sys.argv[2], TAZBEL_TEST_CLOCK_PACE="50")
run = subprocess.Popen([sys.argv[1], "-e", "1000000"], stdout=subprocess.DEVNULL, stderr=follower,
                       env=paced)
os.close(follower)
told = b""
while True:
    try:
        chunk = os.read(leader, 4096)
    except OSError:
        break
    if not chunk:
        break
    told += chunk
run.wait()
assert run.returncode == 0, run.returncode
assert b" of 1000000 lines listed, about " in told, told[:200]
assert told.endswith(b"\r"), told[-80:]
last = told[:-1].rsplit(b"\r", 1)[1]
assert last.strip(b" ") == b"", last
EOF
fi
if [ -z "${TAZBEL_EMULATOR:-}" ]; then
    env LD_PRELOAD="$clock" TAZBEL_TEST_CLOCK_PACE=50 "$tool" -e 1000000 >/dev/null 2>"$scratch/errors"
    [ -s "$scratch/errors" ] && fail "a progress line where the error stream is no terminal"
fi

# Every row as long as the header, whatever the size.
chances 1 2 3 10 32767 100000000 1000000000000 >"$scratch/table" || fail "the table: status $?"
widths=$(grep -E '^ *([0-9]|lines )' "$scratch/table" | awk '{ print length($0) }' | sort -u | wc -l)
[ "$widths" -eq 1 ] || fail "rows of different widths:
$(cat "$scratch/table")"
for mode in "" --ideal; do
    # shellcheck disable=SC2086
    chances $mode -e 40000 | awk 'NR > 1 && length($0) != width { exit 1 } NR == 1 { width = length($0) }' ||
        fail "the rows of $mode -e 40000 change width"
    # shellcheck disable=SC2086
    chances $mode | awk '!/^ *([0-9]|lines )/ && length($0) > 80 { exit 1 }' ||
        fail "$mode: a legend past 80 columns"
done
exit $status

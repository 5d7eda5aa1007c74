#!/bin/sh
# SPDX-License-Identifier: MIT
# tazbel-chances as a command: its arguments, its errors and their
# statuses, writes that fail, stall or are interrupted, a data file checked
# through the system's own files, and columns that stay put.
# Usage: chances_tool_test.sh tazbel-chances libinject_faults.so
tool=$1
faults=$2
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

for help in -h --help "10 --help"; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    chances $help >"$scratch/help" 2>&1 || fail "$help: status $?"
    grep -q '^usage: tazbel-chances' "$scratch/help" || fail "$help printed: $(cat "$scratch/help")"
done

# Usage errors: status 2, nothing on standard output, the argument quoted.
while IFS='|' read -r arguments message; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    chances $arguments >"$scratch/out" 2>"$scratch/errors"
    code=$?
    [ $code -eq 2 ] || fail "$arguments: status $code, not 2"
    [ -s "$scratch/out" ] && fail "$arguments: printed $(cat "$scratch/out")"
    head -n 1 "$scratch/errors" | grep -qxF "tazbel-chances: $message" ||
        fail "$arguments: $(cat "$scratch/errors")"
done <<'EOF'
0|'0': not a line count from 1 to 1000000000000
x|'x': not a line count from 1 to 1000000000000
12x|'12x': not a line count from 1 to 1000000000000
1000000000001|'1000000000001': not a line count from 1 to 1000000000000
18446744073709551616|'18446744073709551616': not a line count from 1 to 1000000000000
-|'-': not a line count from 1 to 1000000000000
5 -- -3|'-3': not a line count from 1 to 1000000000000
-q|'-q': no such option
5 -e2|'-e2': no such option
-e|'-e': needs a line count
-e 0|'0': not a line count from 1 to 1000000000000
-e 2 3|'3': one line count only, with -e
-e 10000001|'10000001': over 10000000 lines to list: add --force to list them all
-f a b|'b': one file only, with -f
-e 5 -f|'-e': not with -f
-f --ideal|'--ideal': not with -f, which tells what tazbel does
EOF
chances '' >/dev/null 2>"$scratch/errors"
grep -qxF "tazbel-chances: '': not a line count from 1 to 1000000000000" "$scratch/errors" ||
    fail "'': $(cat "$scratch/errors")"

# Options anywhere: the same table either way; -- ends them.
chances --ideal 7 12 >"$scratch/before" || fail "--ideal 7 12: status $?"
chances 7 --ideal 12 >"$scratch/after" || fail "7 --ideal 12: status $?"
cmp -s "$scratch/before" "$scratch/after" || fail "--ideal in the middle changes the table"
chances -- 7 12 >"$scratch/real" || fail "-- 7 12: status $?"
cmp -s "$scratch/real" "$scratch/before" && fail "--ideal made no difference"
chances 20 -e >/dev/null || fail "20 -e: status $?"
[ "$(chances -e 10000000 2>&1 | head -n 3 | wc -l)" -eq 3 ] || fail "-e does not list 10000000 lines"
[ "$(chances -e 10000001 --force | head -n 3 | wc -l)" -eq 3 ] ||
    fail "--force does not list past 10000000 lines"

# Standard output that cannot be written, takes nothing, or is
# interrupted: status 1 and the reason, or the whole table, never a hang.
for arguments in "" --help "-e 5" "--ideal 7" "-f $scratch/seven"; do
    printf '1\n2\n3\n4\n5\n6\n7\n' >"$scratch/seven"
    # shellcheck disable=SC2086
    chances $arguments >/dev/full 2>"$scratch/errors"
    code=$?
    [ $code -eq 1 ] || fail "$arguments >/dev/full: status $code, not 1"
    grep -qx 'tazbel-chances: write error: No space left on device' "$scratch/errors" ||
        fail "$arguments >/dev/full: $(cat "$scratch/errors")"
    # shellcheck disable=SC2086
    chances $arguments >&- 2>"$scratch/errors"
    code=$?
    [ $code -eq 1 ] || fail "$arguments >&-: status $code, not 1"
    grep -q '^tazbel-chances: write error: ' "$scratch/errors" || fail "$arguments >&-: $(cat "$scratch/errors")"
    # shellcheck disable=SC2086
    with_fault "write 1 zero" $arguments >"$scratch/out" 2>"$scratch/errors"
    code=$?
    [ $code -eq 1 ] || fail "$arguments, writes of nothing: status $code, not 1"
    grep -qx 'tazbel-chances: write error: No space left on device' "$scratch/errors" ||
        fail "$arguments, writes of nothing: $(cat "$scratch/errors")"
    # shellcheck disable=SC2086
    chances $arguments >"$scratch/whole"
    # shellcheck disable=SC2086
    with_fault "write 1 EINTR every 2" $arguments >"$scratch/out" 2>"$scratch/errors" ||
        fail "$arguments, interrupted writes: status $?: $(cat "$scratch/errors")"
    cmp -s "$scratch/out" "$scratch/whole" || fail "$arguments, interrupted writes: not the whole output"
done

# A data file, read through the system's files: by line number, the lines
# no seed prints and a line read in two pieces; a file that cannot be read.
seq 1000 >"$scratch/thousand"
chances -f "$scratch/thousand" >"$scratch/out" 2>"$scratch/errors" || fail "-f: status $?"
for finding in "$scratch/thousand:242: no seed prints this line" \
    "$scratch/thousand:652: no seed prints this line" "$scratch/thousand: 2 lines no seed prints"; do
    grep -qxF "$finding" "$scratch/out" || fail "-f on 1000 lines: no \"$finding\": $(cat "$scratch/out")"
done
{
    echo first
    printf '%600s\n' long
    echo last
} >"$scratch/long"
(cd "$scratch" && cp long tazbel.dat && chances -f) >"$scratch/out" || fail "-f: status $?"
grep -q '^tazbel.dat:2: 600 bytes: read in 2 pieces' "$scratch/out" ||
    fail "-f on a 600-byte line: $(cat "$scratch/out")"
for file in "$scratch/missing" "$scratch"; do
    chances -f "$file" >"$scratch/out" 2>"$scratch/errors"
    code=$?
    [ $code -eq 1 ] || fail "-f $file: status $code, not 1"
    [ -s "$scratch/out" ] && fail "-f $file printed $(cat "$scratch/out")"
done
grep -qx "tazbel-chances: $scratch: Is a directory" "$scratch/errors" || fail "-f on a folder: $(cat "$scratch/errors")"

# Every row as long as the header, whatever the size.
chances 1 2 3 10 32767 100000000 1000000000000 >"$scratch/table" || fail "the table: status $?"
widths=$(grep -E '^ *([0-9]|lines )' "$scratch/table" | awk '{ print length($0) }' | sort -u | wc -l)
[ "$widths" -eq 1 ] || fail "rows of different widths:
$(cat "$scratch/table")"
for mode in "" --ideal; do
    # shellcheck disable=SC2086
    chances $mode -e 40000 | awk 'NR > 1 && length($0) != width { exit 1 } NR == 1 { width = length($0) }' ||
        fail "the rows of $mode -e 40000 change width"
done
exit $status

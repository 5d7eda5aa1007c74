#!/bin/sh
# SPDX-License-Identifier: MIT
# tazbel-chances as a command: its help, its errors and their statuses, a
# failed write, and columns that stay put from the smallest file to the
# largest.
tool=$1
# A cross build runs the tool under $TAZBEL_EMULATOR (words split on purpose).
# shellcheck disable=SC2086
chances() { ${TAZBEL_EMULATOR:-} "$tool" "$@"; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tazbel-chances-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
    echo "$*"
    status=1
}

chances --help >"$scratch/help" 2>&1 || fail "--help: status $?"
grep -q '^usage: tazbel-chances' "$scratch/help" || fail "--help printed: $(cat "$scratch/help")"

for arguments in 0 x 12x -1 -q 1000000000001 18446744073709551616 -e "-e 0" "-e 2 3"; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    chances $arguments >"$scratch/out" 2>"$scratch/errors"
    code=$?
    [ $code -eq 2 ] || fail "$arguments: status $code, not 2"
    [ -s "$scratch/out" ] && fail "$arguments: printed $(cat "$scratch/out")"
    grep -q '^tazbel-chances: ' "$scratch/errors" || fail "$arguments: no message: $(cat "$scratch/errors")"
done

for arguments in "" --help "-e 5" 7; do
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
done

# Every row as long as the header, whatever the size.
chances 1 2 3 10 32767 100000000 1000000000000 >"$scratch/table" || fail "the table: status $?"
widths=$(grep -v '^first half:' "$scratch/table" | awk '{ print length($0) }' | sort -u | wc -l)
[ "$widths" -eq 1 ] || fail "rows of different widths:
$(cat "$scratch/table")"
chances -e 40000 | awk 'NR > 1 && length($0) != width { exit 1 } NR == 1 { width = length($0) }' ||
    fail "the rows of -e 40000 change width"
exit $status

#!/bin/sh
# SPDX-License-Identifier: MIT
# The chances table in each document is what tazbel-chances prints: every
# row of its output (the lines that start with a line count) is a row of
# the document, and every row of the document that starts with a line
# count and a share is a row of the output, once thousands separators,
# table bars, roff escapes and spacing are set aside.
tool=$1
shift

cells() {
    sed -e 's/\\-/-/g' -e 's/,//g' -e 's/|/ /g' -e 's/[[:space:]][[:space:]]*/ /g' \
        -e 's/^ //' -e 's/ $//' "$@"
}

# A cross build runs the tool under $TAZBEL_EMULATOR (words split on purpose).
# shellcheck disable=SC2086
rows=$(${TAZBEL_EMULATOR:-} "$tool") || exit 1
rows=$(printf '%s\n' "$rows" | grep '^ *[0-9]' | cells)
[ -n "$rows" ] || { echo "$tool printed no rows"; exit 1; }
status=0
for document in "$@"; do
    text=$(cells "$document")
    printf '%s\n' "$rows" | while read -r row; do
        printf '%s\n' "$text" | grep -qxF "$row" || {
            echo "$document: no row \"$row\""
            exit 1
        }
    done || status=1
    printf '%s\n' "$text" | grep -E '^[0-9]+ [01]\.[0-9]{4} ' | while read -r row; do
        printf '%s\n' "$rows" | grep -qxF "$row" || {
            echo "$document: a row tazbel-chances does not print: \"$row\""
            exit 1
        }
    done || status=1
done
exit $status

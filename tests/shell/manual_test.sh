#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual pages format without a warning from mandoc or groff, whichever
# is installed (skipped, 77, when neither is); tazbel.1 and tazbel-say.1 have
# the sections a user looks for, and their SEE ALSO name each other and
# tazbel-chances, whose own names tazbel.
# Usage: manual_test.sh tazbel.1 tazbel-chances.1 tazbel-say.1
status=0
has_section() { # page section
    grep -qx "\.SH \"*$2\"*" "$1" || { echo "$1: no section $2"; status=1; }
}
sees() { # page other-name
    sed -n '/^\.SH SEE ALSO/,/^\.SH/p' "$1" | grep -q "^\.BR $2 (1)" ||
        { echo "$1: SEE ALSO does not name $2(1)"; status=1; }
}
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" DIAGNOSTICS FILES EXAMPLES "SEE ALSO" \
    HISTORY AUTHORS COPYRIGHT; do
    has_section "$1" "$section"
done
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" DIAGNOSTICS ENVIRONMENT FILES EXAMPLES \
    "SEE ALSO" AUTHORS COPYRIGHT; do
    has_section "$3" "$section"
done
sees "$1" 'tazbel\\-chances'
sees "$1" 'tazbel\\-say'
sees "$2" tazbel
sees "$3" tazbel
sees "$3" 'tazbel\\-chances'

linted=0
for page in "$@"; do
    if command -v mandoc >/dev/null; then
        linted=1
        mandoc -T lint -W all "$page" || status=1
    fi
    if command -v groff >/dev/null; then
        linted=1
        warnings=$(groff -man -ww -z "$page" 2>&1)
        if [ $? -ne 0 ] || [ -n "$warnings" ]; then
            printf '%s\n' "$warnings"
            status=1
        fi
    fi
done
[ $linted -eq 1 ] || { echo "neither mandoc nor groff is installed"; [ $status -eq 0 ] && exit 77; }
exit $status

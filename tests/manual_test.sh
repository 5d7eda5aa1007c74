#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual page formats without a warning from mandoc or groff, whichever
# is installed; it is skipped (77) when neither is.
page=$1
linted=0 status=0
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
[ $linted -eq 1 ] || { echo "neither mandoc nor groff is installed"; exit 77; }
exit $status

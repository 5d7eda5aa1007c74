#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak resident memory of the program on a 1 MiB and a 1 GiB data file of
# text lines, as /usr/bin/time -v reports it.  Both fill the read buffer, so
# the large file may take no more than 256 KiB over the small one (memory
# must not grow with the file), and neither more than 2 MiB.
# Usage: tests/peak_rss.sh path/to/tazbel
set -euo pipefail
program=$(realpath "$1")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

peak_kib() { # size
  yes 'a line of quotes for tazbel to pick from' | head -c "$1" >"$folder/tazbel.dat"
  (cd "$folder" && /usr/bin/time -v "$program" 2>&1 >/dev/null) |
    awk '/Maximum resident set size/ { print $NF }'
}

small=$(peak_kib 1M)
large=$(peak_kib 1G)
echo "peak RSS: $small KiB on a 1 MiB file, $large KiB on a 1 GiB file"
[ "$large" -le $((small + 256)) ] && [ "$large" -le 2048 ]

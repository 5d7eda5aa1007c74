#!/usr/bin/env bash
# Peak resident memory of the program on a 1 KiB and a 1 GiB data file of
# text lines, as /usr/bin/time -v reports it.  Fails when the large file
# takes more than 512 KiB over the small one: memory must not grow.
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

small=$(peak_kib 1K)
large=$(peak_kib 1G)
echo "peak RSS: $small KiB on a 1 KiB file, $large KiB on a 1 GiB file"
[ "$large" -le $((small + 512)) ]

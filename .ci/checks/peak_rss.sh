#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak resident memory of the program, as /usr/bin/time -v reports it, on a
# 2 MiB and a 1 GiB file of short text lines and on a sparse file past
# 4 GiB (pieces of NULs, then a line).  Every file fills the read buffer, so
# the larger ones may take no more than 64 KiB over the 2 MiB one (memory
# must not grow with the file), and none more than 2.5 MiB.  The program
# runs at fixed addresses (setarch -R) where it can: at random ones the pages
# the kernel maps ahead of the C library's faults vary by some 30 from run to
# run.  Each figure is the least of three runs; a growth with the file would
# show in all three.
# Usage: .ci/checks/peak_rss.sh path/to/tazbel
set -euo pipefail
program=$(realpath "$1")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
limit_kib=2560 growth_kib=64
fixed_layout=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed_layout=(setarch "$(uname -m)" -R)
fi

peak_kib() {
  local least=
  for _ in 1 2 3; do
    local kib
    kib=$(cd "$folder" && /usr/bin/time -f %M "${fixed_layout[@]}" "$program" 2>&1 >/dev/null | tail -n 1)
    if [ -z "$least" ] || [ "$kib" -lt "$least" ]; then least=$kib; fi
  done
  echo "$least"
}
text() { head -c "$1" < <(yes 'a line of quotes for tazbel to pick from') >"$folder/tazbel.dat"; }

text 2M
small=$(peak_kib)
text 1G
large=$(peak_kib)
rm "$folder/tazbel.dat"
truncate -s 4295000000 "$folder/tazbel.dat"
echo "after the hole" >>"$folder/tazbel.dat"
sparse=$(peak_kib)
echo "peak RSS: $small KiB on a 2 MiB file, $large KiB on a 1 GiB file, $sparse KiB on a 4 GiB sparse file"
status=0
for kib in "$large" "$sparse"; do
  if [ "$kib" -gt $((small + growth_kib)) ]; then
    echo "memory grows with the file: $kib KiB, more than $growth_kib KiB over $small KiB"
    status=1
  fi
done
for kib in "$small" "$large" "$sparse"; do
  if [ "$kib" -gt $limit_kib ]; then
    echo "$kib KiB is more than $limit_kib KiB"
    status=1
  fi
done
exit $status

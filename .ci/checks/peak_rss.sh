#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak resident memory of the program, as /usr/bin/time -v reports it, on
# 2 MiB of short text lines through a FIFO, read into the program's buffer,
# and on files read in place: the same 2 MiB, a 1 GiB file of them and a
# sparse file past 4 GiB (pieces of NULs, then a line); and the private
# part of each, from a preloaded probe (private_memory.c), apart from the
# file pages.  A file read in place holds at most a window of its pages
# mapped (and may be read into the buffer too, once its windows show the
# page cache holds it page by page).  So: the private memory at most
# 2.5 MiB on every file; the FIFO's peak at most 2.5 MiB, a file's at most
# that and a window; and no file's more than a window and 64 KiB over the
# FIFO's (memory must not grow with the file).  The program runs at fixed
# addresses (setarch -R) where it can: at random ones the pages the kernel
# maps ahead of the C library's faults vary by some 30 from run to run.
# Each figure is the least of three runs; a growth with the file would show
# in all three.
# Usage: .ci/checks/peak_rss.sh path/to/tazbel [window in KiB, default 4096]
set -euo pipefail
program=$(realpath "$1")
window_kib=${2:-4096}
here=$(cd "$(dirname "$0")" && pwd)
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
limit_kib=2560 growth_kib=64
fixed_layout=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed_layout=(setarch "$(uname -m)" -R)
fi
# A static program takes no preloaded library: its private memory is not told.
probe=()
if cc -shared -fPIC -O2 -o "$folder/private_memory.so" "$here/private_memory.c" 2>/dev/null &&
  ! readelf -l "$program" 2>/dev/null | grep -q 'Type: *EXEC' &&
  readelf -l "$program" 2>/dev/null | grep -q INTERP; then
  probe=(env LD_PRELOAD="$folder/private_memory.so" TAZBEL_PRIVATE_MEMORY="$folder/private")
fi

least() {
  local least= kib
  for kib in "$@"; do
    if [ -z "$least" ] || [ "$kib" -lt "$least" ]; then least=$kib; fi
  done
  echo "$least"
}
# The peak and, with the probe, the private memory: each the least of three runs.
measure() {
  local peaks=() privates=()
  for _ in 1 2 3; do
    peaks+=("$(cd "$folder" && /usr/bin/time -f %M "${fixed_layout[@]}" "$program" 2>&1 >/dev/null | tail -n 1)")
    if [ ${#probe[@]} -gt 0 ]; then
      (cd "$folder" && "${probe[@]}" "${fixed_layout[@]}" "$program" >/dev/null)
      privates+=("$(tr -d ' ' <"$folder/private")")
    fi
  done
  peak=$(least "${peaks[@]}")
  private=
  [ ${#privates[@]} -eq 0 ] || private=$(least "${privates[@]}")
}
text() { head -c "$1" < <(yes 'a line of quotes for tazbel to pick from') >"$folder/tazbel.dat"; }
said() { printf '%s KiB on %s' "$1" "$2"; [ -z "$3" ] || printf ' (%s KiB private)' "$3"; }

# Through a FIFO, fed anew for each run.
text 2M
mv "$folder/tazbel.dat" "$folder/text"
mkfifo "$folder/tazbel.dat"
# One feed for each run that measure makes: a feed with no reader would
# wait for one for ever.
runs=3
[ ${#probe[@]} -eq 0 ] || runs=6
(for _ in $(seq "$runs"); do cat "$folder/text" >"$folder/tazbel.dat"; done) &
feeder=$!
measure
fifo=$peak fifo_private=$private
wait "$feeder"
rm "$folder/tazbel.dat"
mv "$folder/text" "$folder/tazbel.dat"
measure
small=$peak small_private=$private
text 1G
measure
large=$peak large_private=$private
rm "$folder/tazbel.dat"
truncate -s 4295000000 "$folder/tazbel.dat"
echo "after the hole" >>"$folder/tazbel.dat"
measure
sparse=$peak sparse_private=$private
echo "peak RSS: $(said "$fifo" "2 MiB read through a FIFO" "$fifo_private"); read in place, in windows of $window_kib KiB: $(said "$small" "a 2 MiB file" "$small_private"), $(said "$large" "a 1 GiB file" "$large_private"), $(said "$sparse" "a 4 GiB sparse file" "$sparse_private")"
status=0
for kib in "$small" "$large" "$sparse"; do
  if [ "$kib" -gt $((fifo + window_kib + growth_kib)) ]; then
    echo "memory grows with the file: $kib KiB, more than a window and $growth_kib KiB over $fifo KiB"
    status=1
  fi
  if [ "$kib" -gt $((limit_kib + window_kib)) ]; then
    echo "$kib KiB is more than $limit_kib KiB and a window"
    status=1
  fi
done
for kib in "$fifo" $fifo_private $small_private $large_private $sparse_private; do
  if [ "$kib" -gt $limit_kib ]; then
    echo "$kib KiB is more than $limit_kib KiB"
    status=1
  fi
done
exit $status

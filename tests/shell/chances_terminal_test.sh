#!/bin/sh
# SPDX-License-Identifier: MIT
# tazbel-chances on POSIX, as its main sees the system: the size of the
# file -f reads, by its name or as standard input, in the progress line;
# that line cleared before output that shares its terminal and left alone
# otherwise; and the clock it times the work by.
# Usage: chances_terminal_test.sh tazbel-chances libfixed_seed.so
tool=$1
clock=$2
if ! command -v python3 >/dev/null; then
    echo "no python3, which drives the terminal (apt-get install python3)"
    exit 77
fi
# An emulator's own clock and terminal are not the program's to test.
if [ -n "${TAZBEL_EMULATOR:-}" ]; then
    echo "the terminal and the clock are tested on a native build"
    exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tazbel-chances-terminal-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
# 16 MiB of lines: a tenth of a second's reading, long by a clock that
# runs a thousand times as fast.
yes 'a line of a data file' | head -c 16777216 >"$scratch/b"

python3 - "$tool" "$clock" "$scratch" <<'EOF'
import os, pty, re, subprocess, sys, tty

tool, clock, scratch = sys.argv[1:]
failures = []

def run(arguments, pace, stdin=subprocess.DEVNULL, output="file", cwd=None):
    """The tool's error stream on a terminal, and its output there too or
    in a file; what the terminal got, and the output."""
    leader, follower = pty.openpty()
    tty.setraw(follower)  # the bytes as written, no CR added to an LF
    paced = dict(os.environ, LD_PRELOAD=clock, TAZBEL_TEST_CLOCK_PACE=str(pace))
    with open(os.path.join(scratch, "out"), "wb") as out:
        run = subprocess.Popen([tool] + arguments, stdin=stdin,
                               stdout=follower if output == "terminal" else out,
                               stderr=follower, env=paced, cwd=cwd)
        os.close(follower)
        told = b""
        while True:
            try:
                chunk = os.read(leader, 65536)
            except OSError:  # the terminal is gone with the program
                break
            if not chunk:
                break
            told += chunk
        os.close(leader)
        status = run.wait()
    with open(os.path.join(scratch, "out"), "rb") as out:
        return status, told, out.read()

def progress(what, told, pattern):
    """The progress lines, each told to match pattern, and with a time left
    that the work could take: an estimate from a clock that stands, jumps
    or runs back is wild."""
    lines = re.findall(rb"\rtazbel-chances: [^\r]*", told)
    if not lines:
        failures.append(f"{what}: no progress line: {told[:200]!r}")
    for line in lines:
        if not re.fullmatch(pattern, line[1:].rstrip(b" ")):
            failures.append(f"{what}: {line[:200]!r}")
            break
        left = re.search(rb", about (\d+) s left", line)
        if left and int(left.group(1)) > 100000:
            failures.append(f"{what}: {line!r}")
            break
    return lines

# The size of a file named, of one named in a letter, and of the file that
# is standard input.
read = rb"tazbel-chances: \d+ of 16 MiB read, about \d+ s left"
big = os.path.join(scratch, "b")
for what, arguments, stdin, cwd in (
        ("-f FILE", ["-f", "-q", big], subprocess.DEVNULL, None),
        ("-f b", ["-f", "-q", "b"], subprocess.DEVNULL, scratch),
        ("-f - <FILE", ["-f", "-q", "-"], open(big, "rb"), None)):
    status, told, _ = run(arguments, 1000, stdin=stdin, cwd=cwd)
    if status != 1:
        failures.append(f"{what}: status {status}, not 1")
    progress(what, told, read)

# Output in a file: the line is cleared once, at the end.  Output on the
# same terminal: cleared before each write of it, so that no output
# follows the line's text.
listed = rb"tazbel-chances: \d+ of 200000 lines listed, about \d+ s left"
status, told, listing = run(["-e", "200000"], 1000)
progress("-e, output in a file", told, listed)
clears = re.findall(rb"\r +\r", told)
if status != 0 or len(clears) != 1 or not told.endswith(b"\r"):
    failures.append(f"-e, output in a file: status {status}, {len(clears)} clears: {told[-200:]!r}")
lines = listing.count(b"\n")
if lines != 200001:
    failures.append(f"-e, output in a file: {lines} lines")
status, told, _ = run(["-e", "200000"], 1000, output="terminal")
progress("-e, output on the terminal", told, listed)
lines = told.count(b"\n")
if status != 0 or lines != 200001:
    failures.append(f"-e, output on the terminal: status {status}, {lines} lines")

# Work of a few milliseconds by the real clock is not told: a clock that
# runs back or jumps would tell it.  The one look, after 4096 of the 5000
# lines, tells only where the 904 left would take half a second: where the
# 4096 took 2.2 s, which leaves room for a slow machine, a busy one, and
# a build that traces or checks every call.
status, told, listing = run(["-e", "5000"], 1)
if status != 0 or told != b"" or listing.count(b"\n") != 5001:
    failures.append(f"-e 5000: status {status}, told {told[:200]!r}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
EOF

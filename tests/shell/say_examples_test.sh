#!/bin/sh
# SPDX-License-Identifier: MIT
# The signature examples of tazbel-say, as the README and the manual page
# print them, run by sh: each writes the saying with an LF alone, in UTF-8
# from a data file in code page 437, and keeps the old signature, printing
# nothing, where there is no saying.  (The prompt hooks and the login line
# need a terminal: say_hooks_test.py runs them.)
#
# say_examples_test.sh tazbel-say README.md tazbel-say.1
say=$1 readme=$2 page=$3

# A cross-built tazbel runs only under the emulator, which the script does
# not know of.
[ -z "${TAZBEL_EMULATOR:-}" ] || { echo "tazbel-say cannot start a cross-built tazbel"; exit 77; }
command -v iconv >/dev/null || { echo "no iconv, which --from runs"; exit 77; }

signature_line='line=$(tazbel-say) && printf '\''%s\n'\'' "$line" >~/.signature'
converted_line='line=$(tazbel-say --from CP437) && printf '\''%s\n'\'' "$line" >~/.signature'

status=0
fail() {
    echo "$*"
    status=1
}

# The lines are the documents' own.
if command -v mandoc >/dev/null; then
    formatted=$(mandoc -T ascii "$page") || fail "mandoc $page failed"
fi
for line in "$signature_line" "$converted_line"; do
    grep -qF -e "$line" "$readme" || fail "README.md has no line: $line"
    if [ -n "${formatted:-}" ]; then
        printf '%s\n' "$formatted" | grep -qF -e "$line" || fail "$page has no line: $line"
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tazbel-say-examples-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
home=$scratch/home
data=$home/.local/share/tazbel
mkdir -p "$home" || exit 1
bin=$(cd "$(dirname "$say")" && pwd)
# A shell with nothing of this one's environment, in a UTF-8 locale.
fresh() { env -i HOME="$home" PATH="$bin:/usr/bin:/bin" LC_ALL=C.UTF-8 "$@"; }

# example data expected: the signature the example leaves, from that
# data file (none: no data file), where the old signature said "the old one";
# data and expected are printf formats, for their escapes.
signature() {
    rm -rf "$data"
    if [ "$2" != none ]; then
        mkdir -p "$data" && printf "$2" >"$data/tazbel.dat"
    fi
    printf 'the old one\n' >"$home/.signature"
    fresh sh -c "$1" >"$scratch/out" 2>&1
    [ ! -s "$scratch/out" ] || fail "$1 on $2 printed: $(cat "$scratch/out")"
    printf "$3" | cmp -s - "$home/.signature" ||
        fail "$1 on $2 left the signature: $(od -c "$home/.signature")"
}
signature "$signature_line" 'Be kind.\r\n\032' 'Be kind.\n'
signature "$signature_line" none 'the old one\n'
signature "$signature_line" '\r\n' 'the old one\n'
# An accented letter and box drawing in code page 437.
signature "$converted_line" 'Caf\202 \311\315\273\r\n\032' 'Caf\303\251 \342\225\224\342\225\220\342\225\227\n'
signature "$converted_line" none 'the old one\n'
signature "$converted_line" '\r\n\032' 'the old one\n'
exit $status

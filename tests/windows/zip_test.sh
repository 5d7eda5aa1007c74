#!/bin/sh
# SPDX-License-Identifier: MIT
# The Windows zip that cpack builds: tazbel.exe, the manual as text with
# Windows line ends, the licence where the sources have one, and the
# sample; unpacked, the program runs on the sample (under the emulator
# given, e.g. wine).  Skipped (77) without unzip.
#
# zip_test.sh cpack build-dir source-dir version [emulator...]
cpack=$1 build=$2 source=$3 version=$4
shift 4

command -v unzip >/dev/null || { echo "unzip is not installed"; exit 77; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tazbel-zip-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "$*"
    exit 1
}

"$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null ||
    fail "cpack -G ZIP failed"
zip=$scratch/package/tazbel-$version-win64.zip
[ -f "$zip" ] || fail "no tazbel-$version-win64.zip: $(ls "$scratch/package")"

top=tazbel-$version-win64
expected="$top/tazbel.dat $top/tazbel.exe $top/tazbel.txt"
if [ -f "$source/LICENSE" ] || [ -f "$source/LICENSE.txt" ] || [ -f "$source/COPYING" ]; then
    expected="$top/LICENSE.txt $expected"
fi
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
[ "$listed" = "$expected " ] || fail "the zip holds: $listed; expected: $expected"

unzip -q "$zip" -d "$scratch/unpacked" || fail "unzip failed"
folder=$scratch/unpacked/$top
for text in "$folder/tazbel.txt" "$folder/LICENSE.txt"; do
    [ -f "$text" ] || continue
    # Every line ends in CR LF: no LF without its CR.
    if tr -d '\r' <"$text" | cmp -s - "$text"; then
        fail "$text has no CR LF line ends"
    fi
    [ "$(grep -c "$(printf '\r')\$" "$text")" = "$(wc -l <"$text")" ] ||
        fail "$text has lines without CR"
done
grep -q "tazbel" "$folder/tazbel.txt" || fail "tazbel.txt is not the manual"
if grep -q "$(printf '\b')" "$folder/tazbel.txt"; then
    fail "tazbel.txt holds overstriking"
fi
cmp -s "$folder/tazbel.dat" "$source/examples/tazbel.dat" || fail "tazbel.dat is not the sample"
grep -aqF "@(#)tazbel $version" "$folder/tazbel.exe" || fail "the program is not tazbel $version"

line=$(cd "$folder" && "$@" ./tazbel.exe) || fail "tazbel.exe failed on the sample"
case $line in
*"$(printf '\r')") ;;
*) fail "the line printed does not end in CR LF: $line" ;;
esac
grep -qF "$(printf '%s' "$line" | tr -d '\r')" "$folder/tazbel.dat" ||
    fail "the line printed is not in the sample: $line"
echo "tazbel.exe from the zip printed: $line"

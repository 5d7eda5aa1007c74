#!/bin/sh
# SPDX-License-Identifier: MIT
# The Windows zip that cpack builds: one folder holding both programs,
# stripped and with no time stamp, the text for Windows users and the
# licence with Windows line ends, and the sample, in that order; unpacked,
# both programs run (under the emulator given, e.g. wine).  Skipped (77)
# without unzip.
#
# zip_test.sh cpack objdump build-dir source-dir version [emulator...]
cpack=$1 objdump=$2 build=$3 source=$4 version=$5
shift 5

command -v unzip >/dev/null || { echo "unzip is not installed"; exit 77; }

. "$(dirname "$0")/../support/shell_helpers.sh"
in_scratch zip
cr=$(printf '\r')
# little_endian file offset count: the unsigned number stored there.
little_endian() {
    od -An -tu1 -j"$2" -N"$3" "$1" | awk '{ for (i = NF; i >= 1; i--) n = n * 256 + $i } END { print n }'
}
# The PE header's time stamp: 4 bytes, 8 past its signature, at the
# offset stored at 0x3c.
pe_time_stamp() {
    little_endian "$1" $(($(little_endian "$1" 60 4) + 8)) 4
}

"$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack -G ZIP failed: $(cat "$scratch/cpack.log")"
top=tazbel-$version-win64
zip=$scratch/package/$top.zip
[ -f "$zip" ] || fail "no $top.zip: $(ls "$scratch/package")"

# The order too: two builds list the same entries the same way.
expected="$top/ $top/LICENSE.txt $top/tazbel-chances.exe $top/tazbel.dat $top/tazbel.exe $top/tazbel.txt"
listed=$(unzip -Z1 "$zip" | tr '\n' ' ')
[ "$listed" = "$expected " ] || fail "the zip holds: $listed; expected: $expected"

unzip -q "$zip" -d "$scratch/unpacked" || fail "unzip failed"
folder=$scratch/unpacked/$top
for text in tazbel.txt LICENSE.txt; do
    # Every line ends in CR LF.
    [ "$(grep -c "$cr\$" "$folder/$text")" = "$(wc -l <"$folder/$text")" ] ||
        fail "$text has lines without CR"
done
tr -d '\r' <"$folder/LICENSE.txt" | cmp -s - "$source/LICENSE" || fail "LICENSE.txt is not the licence"
grep -q "^tazbel $version for Windows$cr\$" "$folder/tazbel.txt" || fail "tazbel.txt is not the Windows text"
cmp -s "$folder/tazbel.dat" "$source/examples/tazbel.dat" || fail "tazbel.dat is not the sample"

grep -aqF "@(#)tazbel $version" "$folder/tazbel.exe" || fail "tazbel.exe is not tazbel $version"
for program in tazbel.exe tazbel-chances.exe; do
    "$objdump" -h "$folder/$program" | grep -qF .debug_ && fail "$program has debugging sections"
    "$objdump" -t "$folder/$program" | grep -q '^\[' && fail "$program has a symbol table"
    [ "$(pe_time_stamp "$folder/$program")" = 0 ] ||
        fail "$program has a time stamp: $(pe_time_stamp "$folder/$program")"
done

line=$(cd "$folder" && "$@" ./tazbel.exe) || fail "tazbel.exe failed on the sample"
case $line in
*"$cr") ;;
*) fail "the line printed does not end in CR LF: $line" ;;
esac
tr -d '\r' <"$folder/tazbel.dat" | grep -qxF "${line%"$cr"}" || fail "the line printed is not in the sample: $line"
"$@" "$folder/tazbel-chances.exe" --version | grep -qF "tazbel-chances $version" ||
    fail "tazbel-chances.exe is not version $version"
"$@" "$folder/tazbel-chances.exe" 10 | grep -q "^ *10  *0\\.4999 .*$cr\$" ||
    fail "tazbel-chances.exe 10, its lines in CR LF"
echo "tazbel.exe from the zip printed: ${line%"$cr"}"

#!/bin/sh
# SPDX-License-Identifier: MIT
# The DOS package, tazbel.zip, as FreeDOS's FDNPKG takes it: its entries and
# their order, every name in 8.3 and upper case, each entry's sizes in its
# local header (FDNPKG reads them there) and compressed in a way it reads,
# the LSM entry with the version, the texts in CR LF, the program and the
# sample as built.  Skipped (77) without zip or unzip.
#
# dos_package_test.sh cmake build-dir source-dir version
cmake=$1 build=$2 source=$3 version=$4

for tool in zip unzip zipinfo; do
    command -v $tool >/dev/null || { echo "$tool is not installed"; exit 77; }
done

. "$(dirname "$0")/../support/shell_helpers.sh"
in_scratch dos-package
cr=$(printf '\r')

"$cmake" --build "$build" --target dos_package >"$scratch/build.log" 2>&1 ||
    fail "the dos_package target failed: $(cat "$scratch/build.log")"
zip=$build/tazbel.zip

expected="APPINFO/ APPINFO/TAZBEL.LSM BIN/ BIN/TAZBEL.COM DOC/ DOC/TAZBEL/ DOC/TAZBEL/LICENSE.TXT"
expected="$expected DOC/TAZBEL/TAZBEL.DAT DOC/TAZBEL/TAZBEL.TXT"
listed=$(unzip -Z1 "$zip" | tr '\n' ' ')
[ "$listed" = "$expected " ] || fail "the zip holds: $listed; expected: $expected"
for entry in $listed; do
    printf '%s\n' "$entry" | tr / '\n' | grep -v '^$' | grep -vqE '^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$' &&
        fail "$entry is not a DOS name in 8.3 and upper case"
done
zipinfo -v "$zip" | grep -q 'extended local header: *yes' &&
    fail "an entry leaves its sizes to a data descriptor"
zipinfo -v "$zip" | grep 'compression method:' | grep -vqE 'deflated|none \(stored\)' &&
    fail "an entry is compressed otherwise than stored or deflated"

unzip -q "$zip" -d "$scratch/unpacked" || fail "unzip failed"
tree=$scratch/unpacked
for text in APPINFO/TAZBEL.LSM DOC/TAZBEL/TAZBEL.TXT DOC/TAZBEL/LICENSE.TXT; do
    [ "$(grep -c "$cr\$" "$tree/$text")" = "$(wc -l <"$tree/$text")" ] || fail "$text has lines without CR"
done
lsm=$(tr -d '\r' <"$tree/APPINFO/TAZBEL.LSM")
[ "$(printf '%s\n' "$lsm" | head -n 1)" = Begin3 ] || fail "TAZBEL.LSM does not begin with Begin3"
[ "$(printf '%s\n' "$lsm" | tail -n 1)" = End ] || fail "TAZBEL.LSM does not end with End"
printf '%s\n' "$lsm" | grep -qx "Version: *$version" || fail "TAZBEL.LSM has no Version: $version"
printf '%s\n' "$lsm" | grep -qx 'Description: *Print one line .*TAZBEL\.DAT' || fail "TAZBEL.LSM has no Description"
printf '%s\n' "$lsm" | grep -qxE 'Entered-date: *[0-9]{4}-[0-9]{2}-[0-9]{2}' || fail "TAZBEL.LSM has no Entered-date"
grep -q "^TAZBEL $version for DOS$cr\$" "$tree/DOC/TAZBEL/TAZBEL.TXT" || fail "TAZBEL.TXT is not the DOS text"
tr -d '\r' <"$tree/DOC/TAZBEL/LICENSE.TXT" | cmp -s - "$source/LICENSE" || fail "LICENSE.TXT is not the licence"
cmp -s "$tree/BIN/TAZBEL.COM" "$build/TAZBEL.COM" || fail "BIN/TAZBEL.COM is not the TAZBEL.COM built"
cmp -s "$tree/DOC/TAZBEL/TAZBEL.DAT" "$source/examples/tazbel.dat" || fail "TAZBEL.DAT is not the sample"
echo "tazbel.zip: $listed"

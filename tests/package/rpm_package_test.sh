#!/bin/sh
# SPDX-License-Identifier: MIT
# The RPM that cpack builds: its name, version, licence, packager and
# changelog; the same files as the Debian package, with the same modes, the
# licence marked as one; unpacked, the program runs on its sample; rpmlint
# (where installed) finds no error but the missing signature.  Without a maintainer configured, cpack must
# refuse to build it, and the rest is skipped (77); so it is on systems
# without rpmbuild or dpkg-deb.
#
# rpm_package_test.sh cpack build-dir version
cpack=$1 build=$2 version=$3

for tool in rpmbuild rpm2cpio cpio dpkg-deb; do
    command -v $tool >/dev/null || { echo "$tool is not installed"; exit 77; }
done

. "$(dirname "$0")/../support/shell_helpers.sh"
in_scratch rpm
maintainer_or_skip "$cpack" "$build" RPM
for generator in RPM DEB; do
    "$cpack" -G $generator --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
        fail "cpack -G $generator failed: $(cat "$scratch/cpack.log")"
done
package=$(ls "$scratch"/package/tazbel-"$version"-1.*.rpm) || fail "no tazbel-$version-1.*.rpm"

field() { rpm -qp --qf "%{$1}" "$package" 2>/dev/null; }
[ "$(field NAME)" = tazbel ] || fail "Name: $(field NAME)"
[ "$(field VERSION)" = "$version" ] || fail "Version: $(field VERSION)"
[ "$(field LICENSE)" = MIT ] || fail "License: $(field LICENSE)"
[ "$(field PACKAGER)" = "$maintainer" ] || fail "Packager: $(field PACKAGER)"
field SUMMARY | grep -q '^Print one line picked at random' || fail "Summary: $(field SUMMARY)"
rpm -qp --changelog "$package" 2>/dev/null | head -n 1 | grep -qF "$maintainer - $version-1" ||
    fail "the changelog's head is not $version by $maintainer: $(rpm -qp --changelog "$package" | head -n 1)"

# Every file and link, with its mode and, for a link, its target; folders
# are left out, which the Debian package lists and the RPM leaves to the
# system's own packages.
rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES} %{FILELINKTOS}\n]' "$package" 2>/dev/null | grep -v '^d' |
    sed 's/ $//' | sort >"$scratch/rpm.list"
dpkg-deb -c "$scratch"/package/tazbel_"$version"_*.deb |
    awk '!/^d/ { sub(/^\./, "", $6); if ($7 == "->") print $1, $6, $8; else print $1, $6 }' |
    sort >"$scratch/deb.list"
cmp -s "$scratch/rpm.list" "$scratch/deb.list" ||
    fail "the RPM and the Debian package differ: $(diff "$scratch/deb.list" "$scratch/rpm.list")"
[ "$(rpm -qpL "$package" 2>/dev/null)" = /usr/share/doc/tazbel/copyright ] ||
    fail "the RPM's licence is not the copyright file: $(rpm -qpL "$package")"

# The unpacked program on the unpacked sample.
root=$scratch/root
mkdir "$root" && (cd "$root" && rpm2cpio "$package" | cpio -idm --quiet) || fail "the RPM does not unpack"
sample=$(find "$root" -name tazbel.dat | head -n 1)
[ -n "$sample" ] || fail "the RPM holds no sample"
mkdir "$scratch/run" && cp "$sample" "$scratch/run/tazbel.dat" || fail "cannot copy the sample"
line=$(cd "$scratch/run" && "$root/usr/bin/tazbel" | tr -d '\r') || fail "the unpacked tazbel failed"
tr -d '\r' <"$sample" | grep -qxF "$line" || fail "not a line of the sample: $line"
echo "tazbel $version unpacked from $(basename "$package") printed: $line"

if command -v rpmlint >/dev/null; then
    rpmlint "$package" >"$scratch/rpmlint.log" 2>&1
    # Whoever publishes a package signs it with their own key (rpmsign
    # --addsign): the one error left is the missing signature.
    grep ': E: ' "$scratch/rpmlint.log" | grep -v ': E: no-signature$' &&
        fail "rpmlint: $(cat "$scratch/rpmlint.log")"
    grep -q ' 1 packages and 0 specfiles checked' "$scratch/rpmlint.log" ||
        fail "rpmlint did not check the package: $(cat "$scratch/rpmlint.log")"
    echo "rpmlint finds no error but no-signature; its warnings:"
    grep ': W: ' "$scratch/rpmlint.log"
else
    echo "rpmlint is not installed: the RPM was not linted"
fi

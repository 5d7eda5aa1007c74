#!/bin/sh
# SPDX-License-Identifier: MIT
# Installing and packaging: cmake --install lays out the programs, their
# compressed manual pages and the documents, and the Debian package built
# by cpack carries the project's name, version and fields, a stripped
# program, and, unpacked into a scratch root, runs on its own sample; lintian
# (where installed) finds no error or warning in it.  Without a maintainer
# configured, cpack must refuse to build the package, and the rest is
# skipped (77); so it is on systems without dpkg.
#
# package_test.sh cmake cpack build-dir version
cmake=$1 cpack=$2 build=$3 version=$4

command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed"; exit 77; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tazbel-package-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "$*"
    exit 1
}
# A manual page is installed compressed where gzip is found.
page() {
    if [ -f "$1.gz" ]; then
        gzip -dc "$1.gz"
    else
        cat "$1"
    fi
}

prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for file in bin/tazbel bin/tazbel-chances; do
    [ -x "$prefix/$file" ] || fail "no $file under the prefix"
done
for file in share/doc/tazbel/copyright share/doc/tazbel/examples/tazbel.dat; do
    [ -f "$prefix/$file" ] || fail "no $file under the prefix"
done
for name in tazbel tazbel-chances; do
    page "$prefix/share/man/man1/$name.1" | grep -q "^\.TH $(echo "$name" | tr a-z A-Z) 1 .*\"tazbel $version\"" ||
        fail "no manual page $name.1 for tazbel $version under the prefix"
done

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
maintainer=$(cache_value TAZBEL_MAINTAINER)
homepage=$(cache_value TAZBEL_HOMEPAGE)
if [ -z "$maintainer" ]; then
    "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 &&
        fail "cpack built a package with no maintainer"
    grep -q "needs a maintainer" "$scratch/cpack.log" || fail "cpack failed otherwise: $(cat "$scratch/cpack.log")"
    echo "cpack refuses a package with no maintainer; configure with -DTAZBEL_MAINTAINER to check one"
    exit 77
fi

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack -G DEB failed: $(cat "$scratch/cpack.log")"
package=$(ls "$scratch"/package/tazbel_"$version"_*.deb) || fail "no tazbel_${version}_*.deb"

field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = tazbel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer: $(field Maintainer)"
[ "$(field Homepage)" = "$homepage" ] || fail "Homepage: $(field Homepage), configured \"$homepage\""
field Description | head -n 1 | grep -q '^print one line picked at random' ||
    fail "Description: $(field Description)"
[ "$(field Description | wc -l)" -gt 1 ] || fail "the description has no long text"

root=$scratch/root
dpkg -x "$package" "$root" || fail "dpkg -x failed"
installed=$root/usr/bin/tazbel
[ -x "$installed" ] || fail "the package holds no usr/bin/tazbel"
grep -aqF "@(#)tazbel $version" "$installed" || fail "the binary is not tazbel $version"
if command -v readelf >/dev/null; then
    for program in "$installed" "$root/usr/bin/tazbel-chances"; do
        readelf -S "$program" | grep -qF -e .symtab -e .debug_ && fail "$program is not stripped"
    done
fi
for name in tazbel tazbel-chances; do
    manual=$root/usr/share/man/man1/$name.1.gz
    gzip -t "$manual" 2>/dev/null || fail "the package holds no compressed $name.1"
    gzip -dc "$manual" | grep -qF "\"tazbel $version\"" || fail "the packaged $name.1 is not for tazbel $version"
done
doc=$root/usr/share/doc/tazbel
head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in the machine-readable format"
gzip -dc "$doc/changelog.gz" | head -n 1 | grep -q "^tazbel ($version) " || fail "no changelog entry for $version"

# The installed program on the installed sample.
sample=$doc/examples/tazbel.dat
mkdir "$scratch/run" && cp "$sample" "$scratch/run/tazbel.dat" || fail "no sample in the package"
# A cross build runs the program under $TAZBEL_EMULATOR (words split on purpose).
# shellcheck disable=SC2086
(cd "$scratch/run" && ${TAZBEL_EMULATOR:-} "$installed" >output 2>errors)
status=$?
[ $status -eq 0 ] || fail "the installed tazbel exited with $status"
[ -s "$scratch/run/errors" ] && fail "the installed tazbel wrote errors: $(cat "$scratch/run/errors")"
[ "$(wc -l <"$scratch/run/output")" -eq 1 ] || fail "not one line: $(cat "$scratch/run/output")"
line=$(tr -d '\r' <"$scratch/run/output")
printf '%s\r\n' "$line" | cmp -s - "$scratch/run/output" || fail "not a CR LF line: $line"
tr -d '\r' <"$sample" | grep -qxF "$line" || fail "not a line of the sample: $line"
"$root/usr/bin/tazbel-chances" 10 | grep -q '^ *10  *0\.4999 ' || fail "the installed tazbel-chances"
echo "tazbel $version installed from $(basename "$package") printed: $line"

if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --display-info "$package" >"$scratch/lintian.log" 2>&1 ||
        fail "lintian: $(cat "$scratch/lintian.log")"
    echo "lintian --fail-on error,warning passes; its other tags:"
    sed '/running with root privileges/d' "$scratch/lintian.log"
else
    echo "lintian is not installed: the package was not linted"
fi

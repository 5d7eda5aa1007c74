#!/bin/sh
# SPDX-License-Identifier: MIT
# Installing and packaging: cmake --install lays out the programs, their
# compressed manual pages, which name the places under the prefix given,
# the sample and the documents; tazbel-say runs the tazbel installed with
# it, or where the tree is moved the one beside it.  The Debian package
# built by cpack carries the project's name, version and fields, a stripped
# program, and, unpacked into a scratch root, runs on its own sample; lintian
# (where installed) finds no error or warning in it.  Without a maintainer
# configured, cpack must refuse to build the package, and the rest is
# skipped (77); so it is on systems without dpkg.
#
# package_test.sh cmake cpack build-dir version
cmake=$1 cpack=$2 build=$3 version=$4

command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed"; exit 77; }

. "$(dirname "$0")/../support/shell_helpers.sh"
in_scratch package
# A manual page is installed compressed where gzip is found.
page() {
    if [ -f "$1.gz" ]; then
        gzip -dc "$1.gz"
    else
        cat "$1"
    fi
}

# A prefix with a hyphen, which a manual page writes \-.
prefix=$scratch/opt-x
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for file in bin/tazbel bin/tazbel-chances bin/tazbel-say; do
    [ -x "$prefix/$file" ] || fail "no $file under the prefix"
done
for file in share/tazbel/tazbel.dat share/doc/tazbel/copyright share/doc/tazbel/examples/tazbel.dat; do
    [ -f "$prefix/$file" ] || fail "no $file under the prefix"
done
[ -L "$prefix/share/doc/tazbel/examples/tazbel.dat" ] || fail "the documentation's sample is no link"
in_roff=$(printf '%s\n' "$prefix" | sed 's/-/\\-/g')
for name in tazbel tazbel-chances tazbel-say; do
    page "$prefix/share/man/man1/$name.1" | grep -q "^\.TH $(echo "$name" | tr a-z A-Z) 1 .*\"tazbel $version\"" ||
        fail "no manual page $name.1 for tazbel $version under the prefix"
    page "$prefix/share/man/man1/$name.1" | grep -qF "$in_roff/share/doc/tazbel/copyright" ||
        fail "$name.1 does not name the licence under the prefix"
    page "$prefix/share/man/man1/$name.1" | grep -F /usr/ | grep -vF "$in_roff" &&
        fail "$name.1 installed under $prefix names /usr"
done
for place in share/tazbel/tazbel.dat bin/tazbel; do
    page "$prefix/share/man/man1/tazbel.1" | grep -qF "$in_roff/$place" || fail "tazbel.1 does not name $place"
done

# tazbel-say, installed, on the installed sample; moved with its tree, it
# runs the tazbel beside it; without one there, it says so.
says_a_line_of() { # tazbel-say folder: one line of folder/tazbel.dat, with an LF alone
    "$1" "$2" >"$scratch/said" || fail "$1 exited with $?"
    [ "$(wc -l <"$scratch/said")" -eq 1 ] && grep -q . "$scratch/said" && ! grep -q "$(printf '\r')" "$scratch/said" &&
        tr -d '\r' <"$2/tazbel.dat" | grep -qxF -f "$scratch/said" ||
        fail "$1 printed: $(od -c "$scratch/said")"
}
if [ -z "${TAZBEL_EMULATOR:-}" ]; then
    says_a_line_of "$prefix/bin/tazbel-say" "$prefix/share/tazbel"
    moved=$scratch/moved
    mv "$prefix" "$moved" || fail "mv $prefix"
    says_a_line_of "$moved/bin/tazbel-say" "$moved/share/tazbel"
    rm "$moved/bin/tazbel"
    "$moved/bin/tazbel-say" "$moved/share/tazbel" >"$scratch/said" 2>&1
    [ $? -eq 127 ] && grep -qxF "tazbel-say: no tazbel at $prefix/bin/tazbel or $moved/bin/tazbel" "$scratch/said" ||
        fail "tazbel-say with no tazbel: $(cat "$scratch/said")"
fi

maintainer_or_skip "$cpack" "$build" DEB
homepage=$(sed -n 's/^TAZBEL_HOMEPAGE:[A-Z]*=//p' "$build/CMakeCache.txt")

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
for name in tazbel tazbel-chances tazbel-say; do
    manual=$root/usr/share/man/man1/$name.1.gz
    gzip -t "$manual" 2>/dev/null || fail "the package holds no compressed $name.1"
    gzip -dc "$manual" | grep -qF "\"tazbel $version\"" || fail "the packaged $name.1 is not for tazbel $version"
done
[ -x "$root/usr/bin/tazbel-say" ] && grep -qxF "installed='/usr/bin/tazbel'" "$root/usr/bin/tazbel-say" ||
    fail "the package's tazbel-say does not run /usr/bin/tazbel"
gzip -dc "$root/usr/share/man/man1/tazbel.1.gz" | grep -qF /usr/share/tazbel/tazbel.dat ||
    fail "the packaged tazbel.1 does not name /usr/share/tazbel/tazbel.dat"
doc=$root/usr/share/doc/tazbel
head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in the machine-readable format"
gzip -dc "$doc/changelog.gz" | head -n 1 | grep -q "^tazbel ($version) " || fail "no changelog entry for $version"

# The installed program on the installed sample, which the documentation
# links to.
sample=$root/usr/share/tazbel/tazbel.dat
[ "$(readlink "$doc/examples/tazbel.dat")" = ../../../tazbel/tazbel.dat ] ||
    fail "the documentation's sample links to $(readlink "$doc/examples/tazbel.dat")"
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

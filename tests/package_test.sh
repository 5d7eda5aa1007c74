#!/bin/sh
# Installing and packaging: cmake --install lays out the program and its
# manual page, and the Debian package built by cpack carries the project's
# name, version and fields and, unpacked into a scratch root, runs on the
# sample.  Skipped (77) on systems without dpkg.
#
# package_test.sh cmake cpack build-dir sample version
cmake=$1 cpack=$2 build=$3 sample=$4 version=$5

command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed"; exit 77; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tazbel-package-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "$*"
    exit 1
}

"$cmake" --install "$build" --prefix "$scratch/prefix" >/dev/null || fail "cmake --install failed"
[ -x "$scratch/prefix/bin/tazbel" ] || fail "no bin/tazbel under the prefix"
[ -f "$scratch/prefix/share/man/man1/tazbel.1" ] || fail "no share/man/man1/tazbel.1 under the prefix"

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null ||
    fail "cpack -G DEB failed"
package=$(ls "$scratch"/package/tazbel_"$version"_*.deb) || fail "no tazbel_${version}_*.deb"

field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = tazbel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
field Maintainer | grep -q '^[^<]* <[^>]*@[^>]*>$' || fail "Maintainer: $(field Maintainer)"
field Description | head -n 1 | grep -q '^print one line picked at random' ||
    fail "Description: $(field Description)"
[ "$(field Description | wc -l)" -gt 1 ] || fail "the description has no long text"

root=$scratch/root
dpkg -x "$package" "$root" || fail "dpkg -x failed"
installed=$root/usr/bin/tazbel
[ -x "$installed" ] || fail "the package holds no usr/bin/tazbel"
grep -aqF "@(#)tazbel $version" "$installed" || fail "the binary is not tazbel $version"
grep -qF "\"tazbel $version\"" "$root/usr/share/man/man1/tazbel.1" ||
    fail "the packaged manual page is not for tazbel $version"

mkdir "$scratch/run" && cp "$sample" "$scratch/run/tazbel.dat" || exit 1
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
echo "tazbel $version installed from $(basename "$package") printed: $line"
